// The front end's one way to a space's workspace files. Every operation works
// in the given space, else the current one; checks each path it sends; makes
// the space's folder before the operations that need it; answers paths
// relative to the space's folder; and notes its changes for the index update.
import * as native from "../native/commands";
import { useSpaceStore } from "../stores/spaceStore";
import { countWorkspaceChange } from "./changeCount";
import { noteWorkspaceChange } from "./indexUpdate";
import { checkWorkspacePath, fromNativePath, insideSpace, toNativePath } from "./paths";

export const NO_WORKSPACE = "Workspace unavailable: not signed in.";

export interface WorkspaceEntry {
  name: string;
  path: string;
  is_dir: boolean;
  size: number;
  modified_at: string;
}
export interface WorkspaceListing {
  /** The absolute folder that holds every space's workspace folder. */
  root: string;
  entries: WorkspaceEntry[];
}
export interface WorkspaceText {
  content: string;
  size: number;
  modified_at: string;
}
export interface WorkspaceBytes {
  data: Uint8Array;
  mime_type: string;
  size: number;
}
export interface WorkspaceGrepHit {
  path: string;
  line_number: number;
  line: string;
}
export interface WorkspaceCommandRun {
  exit_code: number | null;
  timed_out: boolean;
  duration_ms: number;
  stdout_tail: string;
  stderr_tail: string;
  stdout_bytes: number;
  stderr_bytes: number;
  /** Relative to the space's folder. */
  log_path: string;
}
/** "user" for the user's own edits, "agent" for writes the application makes for the user. */
export type WriteReason = "user" | "agent";

export const GREP_DEFAULT_LIMIT = 30;

/** The given space, else the current one; throws the text when there is neither. */
export function workspaceSpace(space?: string | null): string {
  const chosen = space || useSpaceStore.getState().orgId;
  if (!chosen) throw NO_WORKSPACE;
  return chosen;
}

/** The space and the native forms of its paths, each checked before anything is sent. */
function prepare(space: string | null | undefined, ...paths: string[]): { space: string; sent: string[] } {
  const chosen = workspaceSpace(space);
  for (const path of paths) checkWorkspacePath(path);
  return { space: chosen, sent: paths.map((path) => toNativePath(chosen, path)) };
}

// The last space whose folder this window made: the folder is made again only
// for another space. Callers at the same moment share one creation.
let ensured: { space: string; done: Promise<void> } | null = null;

function ensureFolder(space: string): Promise<void> {
  if (ensured?.space === space) return ensured.done;
  const entry = { space, done: native.wsMkdir(space).then(() => undefined) };
  ensured = entry;
  entry.done.catch(() => {
    if (ensured === entry) ensured = null;
  });
  return entry.done;
}

/** Forgets which folder was made (tests start from nothing). */
export function forgetEnsuredFolder(): void {
  ensured = null;
}

const relativeEntries = (space: string, entries: WorkspaceEntry[]) =>
  entries.map((entry) => ({ ...entry, path: fromNativePath(space, entry.path) }));

/** Only the entries inside the space's folder (the native searches walk every space), paths made relative. */
function ownEntries<T extends { path: string }>(space: string, entries: T[]): T[] {
  const own: T[] = [];
  for (const entry of entries) if (insideSpace(space, entry.path)) own.push({ ...entry, path: fromNativePath(space, entry.path) });
  return own;
}

export async function wsList(folder: string, space?: string | null): Promise<WorkspaceListing> {
  const { space: s, sent } = prepare(space, folder);
  await ensureFolder(s);
  const listing = (await native.wsList(sent[0])) as WorkspaceListing;
  return { root: listing.root, entries: relativeEntries(s, listing.entries ?? []) };
}

export async function wsRead(path: string, space?: string | null): Promise<WorkspaceText> {
  const { sent } = prepare(space, path);
  return (await native.wsRead(sent[0])) as WorkspaceText;
}

export async function wsWrite(path: string, content: string, reason: WriteReason = "user", space?: string | null): Promise<void> {
  const { space: s, sent } = prepare(space, path);
  await ensureFolder(s);
  await native.wsWrite(sent[0], content, reason);
  noteWorkspaceChange(s, path);
}

export async function wsMkdir(path: string, space?: string | null): Promise<void> {
  const { space: s, sent } = prepare(space, path);
  await ensureFolder(s);
  await native.wsMkdir(sent[0]);
  countWorkspaceChange();
}

export async function wsDelete(path: string, space?: string | null): Promise<void> {
  const { space: s, sent } = prepare(space, path);
  await native.wsDelete(sent[0]);
  noteWorkspaceChange(s);
}

export async function wsRename(from: string, to: string, space?: string | null): Promise<void> {
  const { space: s, sent } = prepare(space, from, to);
  await native.wsRename(sent[0], sent[1]);
  noteWorkspaceChange(s);
}

export async function wsReadBinary(path: string, maxBytes?: number, space?: string | null): Promise<WorkspaceBytes> {
  const { sent } = prepare(space, path);
  const answer = (await native.wsReadBinary(
    sent[0],
    maxBytes === undefined ? undefined : Math.max(0, Math.floor(maxBytes)),
  )) as { data: number[]; mime_type: string; size: number };
  return { data: Uint8Array.from(answer.data ?? []), mime_type: answer.mime_type, size: answer.size };
}

export async function wsWriteBinary(path: string, bytes: Uint8Array | number[], space?: string | null): Promise<void> {
  const { space: s, sent } = prepare(space, path);
  await ensureFolder(s);
  await native.wsWriteBinary(sent[0], bytes instanceof Uint8Array ? native.toByteArray(bytes) : bytes);
  noteWorkspaceChange(s, path);
}

export async function wsSearch(query: string, space?: string | null): Promise<WorkspaceEntry[]> {
  const s = workspaceSpace(space);
  await ensureFolder(s);
  return ownEntries(s, (await native.wsSearch(query)) as WorkspaceEntry[]);
}

/** Asks for more hits than wanted, since other spaces' hits are dropped before the cut. */
export async function wsGrep(query: string, limit: number = GREP_DEFAULT_LIMIT, space?: string | null): Promise<WorkspaceGrepHit[]> {
  const s = workspaceSpace(space);
  await ensureFolder(s);
  const hits = (await native.wsGrep(query, Math.max(4 * limit, 120))) as WorkspaceGrepHit[];
  return ownEntries(s, hits).slice(0, limit);
}

/**
 * Runs a command in the space's folder. One that the caller has shown to only
 * read (`readsOnly`) changes nothing to index or to count; any other may
 * have changed anything.
 */
export async function wsRunCommand(
  command: string,
  timeoutSecs: number | null | undefined,
  runId: string,
  space?: string | null,
  options: { readsOnly?: boolean } = {},
): Promise<WorkspaceCommandRun> {
  const s = workspaceSpace(space);
  await ensureFolder(s);
  const run = (await native.runCommand(s, command, runId, timeoutSecs)) as WorkspaceCommandRun;
  if (!options.readsOnly) noteWorkspaceChange(s);
  return { ...run, log_path: fromNativePath(s, run.log_path) };
}
