// versions: the earlier versions of a workspace file or a record, and putting
// one back as a new edit behind a card (the native side keeps the current one
// first, so a restore can itself be undone).
import { versionsList, versionsRestore } from "../../../foundation/native";
import { PAGE_EVENTS, sendPageEvent } from "../../../foundation/shell/page/pageEvents";
import { workspacePathProblem } from "../../../foundation/workspace";
import { withoutLeadingSlashes } from "../../../foundation/workspace/paths";
import { formatDateTime } from "../../../views/spaces/shared/ago";
import { indexWorkspaceNotes } from "../../caseSearch";
import { textArgument } from "../../reading/toolArguments";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolPreview, ToolResult } from "../../tools/types";
import { dropDraft } from "../drafts/draftStore";

const NAME = "versions";
export const NO_ONE_SIGNED_IN = "No one is signed in.";
export const RESTORED_NOTE =
  "The earlier version is back as a new edit; the version it replaced is kept in Versions. Open views may need a moment to refresh.";
export const RESTORE_BODY =
  "The version chosen from the list comes back as a new edit. The current version is kept, so this can be undone from Versions.";

interface VersionEntry {
  source: string;
  id: string;
  time: string;
  who: string;
  size: number;
}

interface Target {
  kind: "file" | "record";
  path: string;
  table: string;
  recordId: string;
}

function targetOf(args: ToolArguments): Target | { refusal: string } {
  const kind = textArgument(args.kind) === "record" ? "record" : "file";
  const target: Target = {
    kind,
    path: withoutLeadingSlashes(textArgument(args.path)),
    table: textArgument(args.table),
    recordId: textArgument(args.record_id),
  };
  if (kind === "file" && target.path === "") return { refusal: "path is required for a file." };
  const leadsOut = kind === "file" ? workspacePathProblem(target.path) : null;
  if (leadsOut) return { refusal: leadsOut };
  if (kind === "record" && (target.table === "" || target.recordId === "")) {
    return { refusal: "table and record_id are required for a record." };
  }
  return target;
}

const nativeTarget = (space: string, t: Target) => ({
  org_id: space,
  kind: t.kind,
  table: t.kind === "record" ? t.table : null,
  record_id: t.kind === "record" ? t.recordId : null,
  path: t.kind === "file" ? t.path : null,
});

const countOf = (n: number) => `${n} ${n === 1 ? "version" : "versions"}`;

function listAnswer(entries: readonly VersionEntry[]): ToolResult {
  return toolSuccess(NAME, {
    versions: entries.map((v) => ({ version_id: v.id, source: v.source, when: v.time, who: v.who, size: v.size })),
    note:
      entries.length === 0
        ? "No earlier versions are kept for this yet."
        : `${countOf(entries.length)}, newest first. To restore one, call again with action "restore", its version_id and its source.`,
    status_line: countOf(entries.length),
  });
}

async function restore(space: string, target: Target, entries: readonly VersionEntry[], args: ToolArguments, ctx: ToolContext) {
  const id = textArgument(args.version_id);
  const source = textArgument(args.source);
  const version = entries.find((v) => v.id === id && (source === "" || v.source === source));
  if (!version) return toolFailure(NAME, "No such version; list first and use a version_id from the list.");
  await versionsRestore({ ...nativeTarget(space, target), source: version.source, id: version.id });
  if (target.kind === "file") {
    dropDraft({ space, session: ctx.sessionId, path: target.path });
    await indexWorkspaceNotes(space);
    sendPageEvent(PAGE_EVENTS.workspaceFileRestored, { path: target.path });
  }
  const described = `${version.who}, ${formatDateTime(version.time)}`;
  return toolSuccess(NAME, { restored: described, note: RESTORED_NOTE, status_line: `Restored ${described}` });
}

export async function versionsTool(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const space = ctx.orgId;
  if (!space) return toolFailure(NAME, NO_ONE_SIGNED_IN);
  const target = targetOf(args);
  if ("refusal" in target) return toolFailure(NAME, target.refusal);
  const action = textArgument(args.action);
  if (action !== "list" && action !== "restore") return toolFailure(NAME, `Unknown action "${action}". Use list or restore.`);
  const entries = ((await versionsList(nativeTarget(space, target))) ?? []) as VersionEntry[];
  return action === "list" ? listAnswer(entries) : restore(space, target, entries, args, ctx);
}

export function versionsPreview(args: ToolArguments): ToolPreview | null {
  if (textArgument(args.action) !== "restore") return null;
  const what =
    textArgument(args.kind) === "record"
      ? `${textArgument(args.table) || "the record"} ${textArgument(args.record_id)}`.trim()
      : textArgument(args.path) || "the file";
  return { kind: "text", title: `Restore an earlier version of ${what}`, body: RESTORE_BODY, allowLabel: "Allow for this chat" };
}
