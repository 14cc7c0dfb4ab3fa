// The earlier versions of a record or a workspace file, as the version store
// and the space's repository keep them: the list, one version's text, putting
// one back (the native side keeps the current one first, so a restore can be
// undone) and keeping a copy of a record before a change.
import { countWorkspaceChange } from "../foundation/workspace/changeCount";
import { indexWorkspaceNotes } from "../foundation/workspace/indexWorkspaceNotes";
import {
  versionsContent,
  versionsList,
  versionsRestore,
  versionsSnapshotRecord,
  type VersionTarget as NativeVersionTarget,
} from "../foundation/native";
import { PAGE_EVENTS, sendPageEvent } from "../foundation/shell/page/pageEvents";
import { formatDateTime } from "../foundation/data/conventions/ago";

/** A record of a table, or a file by its workspace path. */
export type VersionTarget = { kind: "record"; table: string; record_id: string } | { kind: "file"; path: string };

export interface VersionEntry {
  /** "local" (the version store of this computer) or "sync" (a commit of the space's repository). */
  source: string;
  id: string;
  who: string;
  time: string;
  size: number;
  reason?: string;
}

export type VersionChoice = Pick<VersionEntry, "source" | "id">;

function nativeTarget(space: string, target: VersionTarget): NativeVersionTarget {
  return target.kind === "record"
    ? { org_id: space, kind: "record", table: target.table, record_id: target.record_id, path: null }
    : { org_id: space, kind: "file", table: null, record_id: null, path: target.path };
}

const asEntry = (raw: unknown): VersionEntry | null => {
  if (!raw || typeof raw !== "object") return null;
  const v = raw as Record<string, unknown>;
  if (typeof v.id !== "string" || typeof v.source !== "string") return null;
  return {
    source: v.source,
    id: v.id,
    who: typeof v.who === "string" ? v.who : "",
    time: typeof v.time === "string" ? v.time : "",
    size: typeof v.size === "number" ? v.size : 0,
    reason: typeof v.reason === "string" ? v.reason : undefined,
  };
};

/** The versions kept of the target, newest first. */
export async function listVersions(space: string, target: VersionTarget): Promise<VersionEntry[]> {
  const answer = await versionsList(nativeTarget(space, target));
  return (Array.isArray(answer) ? answer : []).map(asEntry).filter((v): v is VersionEntry => v !== null);
}

/** The version's text: a record's row as JSON text, a file's content. */
export function versionContent(space: string, target: VersionTarget, version: VersionChoice): Promise<string> {
  return versionsContent({ ...nativeTarget(space, target), source: version.source, id: version.id });
}

/**
 * Puts the version back as a new edit. A file's restore also counts as a
 * change of the workspace, brings the notes' index up to date and tells the
 * views showing the file.
 */
export async function restoreVersion(space: string, target: VersionTarget, version: VersionChoice): Promise<void> {
  await versionsRestore({ ...nativeTarget(space, target), source: version.source, id: version.id });
  if (target.kind !== "file") return;
  countWorkspaceChange();
  await indexWorkspaceNotes(space);
  sendPageEvent(PAGE_EVENTS.workspaceFileRestored, { path: target.path });
}

/** Keeps a copy of the record as it is now; false when there was no such record. */
export async function snapshotRecord(space: string, table: string, recordId: string, reason = "agent"): Promise<boolean> {
  return (await versionsSnapshotRecord(space, table, recordId, reason)) === true;
}

export const USER_EDIT_VERSION_MS = 60_000;
const keptBeforeUserEdit = new Map<string, number>();

/**
 * Keeps the record as it was before the user's edit, at most once a minute
 * per record, so a run of small edits leaves one version and not dozens. A
 * copy that cannot be kept does not stop the edit.
 */
export async function snapshotBeforeUserEdit(space: string, table: string, recordId: string, now = Date.now()): Promise<void> {
  const key = `${space}\u0000${table}\u0000${recordId}`;
  const last = keptBeforeUserEdit.get(key);
  if (last !== undefined && now - last < USER_EDIT_VERSION_MS) return;
  try {
    await snapshotRecord(space, table, recordId, "user");
    keptBeforeUserEdit.set(key, now);
  } catch (e) {
    console.warn("[versions] the version before an edit could not be kept", e);
  }
}

/** "{who}, {date and time}". */
export function describeVersion(version: Pick<VersionEntry, "who" | "time">): string {
  return [version.who, formatDateTime(version.time)].filter((part) => part !== "").join(", ");
}
