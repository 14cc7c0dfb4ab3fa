// The tree as one list of rows: the top folder's entries, with each open
// folder's children under it (or a row saying they load, failed or are none),
// and the name field where a new entry is being named. Hidden entries are left
// out. A flat list is what the list virtualiser draws a window of.
import { failureMessage } from "../../foundation/data";
import type { WorkspaceEntry, WorkspaceListing } from "../../foundation/workspace";
import { isHiddenPath } from "../../explorer/entries";
import type { NameFieldState } from "./explorerContext";

export interface FolderListing {
  data?: WorkspaceListing;
  error?: unknown;
}

export type TreeRow =
  | { kind: "entry"; key: string; depth: number; entry: WorkspaceEntry }
  | { kind: "field"; key: string; depth: number; field: Extract<NameFieldState, { folder: string }> }
  | { kind: "loading"; key: string; depth: number }
  | { kind: "empty"; key: string; depth: number }
  | { kind: "failed"; key: string; depth: number; message: string };

export interface TreeInput {
  top: readonly WorkspaceEntry[];
  /** The listings of open folders, by folder path. */
  listings: ReadonlyMap<string, FolderListing>;
  expanded: ReadonlySet<string>;
  field: NameFieldState | null;
}

/** The open folders whose listings the tree shows: every folder above them is open too. */
export function shownFolders(expanded: ReadonlySet<string>): string[] {
  return [...expanded].filter((path) => {
    const segments = path.split("/");
    for (let i = 1; i < segments.length; i++) if (!expanded.has(segments.slice(0, i).join("/"))) return false;
    return !isHiddenPath(path);
  });
}

export function treeRows({ top, listings, expanded, field }: TreeInput): TreeRow[] {
  const rows: TreeRow[] = [];
  const newEntryField = field && field.kind !== "rename" ? field : null;
  const addField = (folder: string, depth: number) => {
    if (newEntryField?.folder === folder) rows.push({ kind: "field", key: `field:${folder}`, depth, field: newEntryField });
  };
  const addEntries = (entries: readonly WorkspaceEntry[], depth: number) => {
    for (const entry of entries) {
      if (isHiddenPath(entry.path)) continue;
      rows.push({ kind: "entry", key: `entry:${entry.path}`, depth, entry });
      if (entry.is_dir && expanded.has(entry.path)) addChildren(entry.path, depth + 1);
    }
  };
  const addChildren = (folder: string, depth: number) => {
    addField(folder, depth);
    const listing = listings.get(folder);
    if (!listing?.data) {
      if (listing?.error !== undefined) rows.push({ kind: "failed", key: `failed:${folder}`, depth, message: failureMessage(listing.error) });
      else rows.push({ kind: "loading", key: `loading:${folder}`, depth });
      return;
    }
    const before = rows.length;
    addEntries(listing.data.entries, depth);
    if (rows.length === before && newEntryField?.folder !== folder) rows.push({ kind: "empty", key: `empty:${folder}`, depth });
  };
  addField("", 0);
  addEntries(top, 0);
  return rows;
}
