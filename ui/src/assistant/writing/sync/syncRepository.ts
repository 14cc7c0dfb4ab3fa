// sync_repository: the space's repository as the assistant sees it: its
// status, what a sync would take and send, and a fetch, pull, push or sync,
// through the same sync functions as the sync views, whose state it refreshes.
import { counted as plural } from "../../../foundation/data";
import type { RepositoryStatus, SyncChanges, SyncMode, SyncRunReport } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useSyncStore } from "../../../foundation/stores/syncStore";
import {
  changeCount,
  describeChanges,
  describeCycle,
  formatWhen,
  getChanges,
  getGitStatus,
  modePast,
  runSync,
  shortRemote,
} from "../../../sync";
import { textArgument } from "../../reading/toolArguments";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolPreview, ToolResult } from "../../tools/types";

const NAME = "sync_repository";
const ACTIONS = ["status", "changes", "fetch", "pull", "push", "sync"] as const;
type Action = (typeof ACTIONS)[number];

export const NOT_CONNECTED_NOTE =
  "No repository is connected. The user connects one in the sidebar under Sync, with one GitHub sign-in.";
export const FETCH_FIRST_NOTE = "The incoming list needs a fetch first; say fetch to refresh it.";
export const CONFLICTS_NOTE =
  "Records changed on two machines are listed in the Sync section of the sidebar, where the user picks a version.";
export const PULL_NOTE = "Another machine had pushed meanwhile; pull to bring their changes in.";
export const RELOAD_NOTE = "Views already open may still show the old data until Zelt is reloaded.";

const actionOf = (args: ToolArguments): string => textArgument(args.action) || "sync";
const isCurrent = (space: string) => useSpaceStore.getState().orgId === space;


function statusAnswer(status: RepositoryStatus, repository: string): ToolResult {
  const config = status.config!;
  const machine = status.machine;
  const others = (status.machines ?? []).filter((m) => m.id !== machine?.id);
  const lastRun = status.last?.created_at ? formatWhen(status.last.created_at) : "never";
  const startedOverBy = config.reset_by || null;
  return toolSuccess(NAME, {
    connected: true,
    repository,
    branch: config.branch,
    machine: machine?.name ?? null,
    other_machines: others.map((m) => `${m.name} (last sent ${m.last_export ? formatWhen(m.last_export) : "never"})`),
    last_run: lastRun,
    started_over_by: startedOverBy,
    ...(startedOverBy
      ? {
          note: `${startedOverBy} started the repository over. Sync waits until the user chooses, in the sync card at the bottom bar, whether this laptop becomes a copy of it or adds its own work.`,
        }
      : {}),
    status_line: startedOverBy
      ? `${repository}, started over from ${startedOverBy}: the user must choose`
      : `${repository}, ${plural((status.machines ?? []).length, "machine", "machines")}`,
  });
}

/** The sync view shows the same change list. */
function showChanges(space: string, changes: SyncChanges): void {
  if (isCurrent(space)) useSyncStore.setState({ changes });
}

async function changesAnswer(space: string, action: "changes" | "fetch", repository: string): Promise<ToolResult> {
  if (action === "fetch") await runSync(space, "fetch");
  const changes = await getChanges(space);
  showChanges(space, changes);
  const summary = describeChanges(changes);
  return toolSuccess(NAME, {
    repository,
    as_of: changes.fetched_at ? `fetched ${formatWhen(changes.fetched_at)}` : "nothing fetched yet",
    incoming: changeCount(changes.incoming),
    outgoing: changeCount(changes.outgoing),
    changes: summary,
    ...(action === "changes" && !changes.fetched_at ? { note: FETCH_FIRST_NOTE } : {}),
    status_line: summary,
  });
}

function received(report: SyncRunReport): number {
  const im = report.import;
  if (!im) return 0;
  return im.inserted + im.updated + im.tombstones_applied + im.workspace_added + im.workspace_updated + im.workspace_removed;
}

function runNote(report: SyncRunReport): string | undefined {
  if ((report.import?.conflicts ?? 0) > 0) return CONFLICTS_NOTE;
  if (report.pull_recommended) return PULL_NOTE;
  if (report.import?.changed) return RELOAD_NOTE;
  return undefined;
}

async function runAnswer(space: string, mode: SyncMode, repository: string): Promise<ToolResult> {
  const report = await runSync(space, mode);
  const sync = useSyncStore.getState();
  if (isCurrent(space)) {
    sync.keepCycle(space, report);
    if (report.import?.changed) useSyncStore.setState({ needsReload: true });
  }
  await Promise.all([sync.refresh(space), sync.refreshChanges(space)]);
  const summary = `${modePast(mode)}: ${describeCycle(report)}`;
  const note = runNote(report);
  return toolSuccess(NAME, {
    repository,
    action: mode,
    summary,
    received: received(report),
    sent: report.committed,
    pushed: report.pushed,
    conflicts: report.import?.conflicts ?? 0,
    warnings: report.warnings ?? [],
    ...(note ? { note } : {}),
    status_line: summary,
  });
}

export async function syncRepository(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const action = actionOf(args);
  if (!(ACTIONS as readonly string[]).includes(action)) {
    return toolFailure(NAME, `Unknown action "${action}". Use status, changes, fetch, pull, push or sync.`);
  }
  const space = ctx.orgId;
  if (!space) return toolFailure(NAME, "No one is signed in.");
  const status = await getGitStatus(space);
  if (!status?.config) {
    return toolSuccess(NAME, { connected: false, note: NOT_CONNECTED_NOTE, status_line: "No repository connected" });
  }
  const repository = shortRemote(status.config.remote);
  const chosen = action as Action;
  if (chosen === "status") return statusAnswer(status, repository);
  if (chosen === "changes" || chosen === "fetch") return changesAnswer(space, chosen, repository);
  return runAnswer(space, chosen, repository);
}

export async function syncPreview(args: ToolArguments, ctx: ToolContext): Promise<ToolPreview> {
  let repository = "the connected repository";
  try {
    const remote = (await getGitStatus(ctx.orgId))?.config?.remote;
    if (remote) repository = shortRemote(remote);
  } catch (e) {
    console.warn("[sync] the repository of the card is unknown", e);
  }
  const push = actionOf(args) === "push";
  return {
    kind: "text",
    title: push ? "Push to the repository" : "Sync with the repository",
    body: push
      ? `Send this machine's knowledge, cases, notes and files to ${repository}.`
      : `Send this machine's work to ${repository}, and take what the other machines sent.`,
    allowLabel: "Allow for this chat",
  };
}
