// Moving an entry into another folder by drag, renaming it in place, and
// deleting it, through the window's mutations (which report their own
// failures); on success the open tabs follow or close, and so do the tree's
// open folders: they are closed while the change runs, so the refresh after it
// never asks for a folder that is gone.
import { useSpaceStore } from "../foundation/stores/spaceStore";
import { useWorkspaceTreeStore } from "../foundation/stores/workspaceTreeStore";
import { parentFolder, type PathChange, type RenameChange } from "../foundation/workspace";
import { childPath, isSameOrInside, lastSegment } from "./entries";
import { closeTabsUnder, followMovedTabs } from "./fileTabs";

export type RenameEntry = (change: RenameChange) => Promise<unknown>;
export type DeleteEntry = (change: PathChange) => Promise<unknown>;

/** Where a move of `path` into `targetFolder` ("" for the top) leads, or null when nothing is to happen. */
export function movedPath(path: string, targetFolder: string): string | null {
  const to = childPath(targetFolder, lastSegment(path));
  if (to === path || isSameOrInside(targetFolder, path)) return null;
  return to;
}

/** The path a rename to `name` leads to within the same folder, or null for a blank or unchanged name. */
export function renamedPath(path: string, name: string): string | null {
  const trimmed = name.trim();
  if (trimmed === "" || trimmed === lastSegment(path)) return null;
  return childPath(parentFolder(path), trimmed);
}

/** Closes the open folders at and under the path; answers them. */
function closeFoldersUnder(path: string): string[] {
  const expanded = useWorkspaceTreeStore.getState().expandedPaths;
  const closed = [...expanded].filter((folder) => isSameOrInside(folder, path));
  if (closed.length > 0) useWorkspaceTreeStore.setState({ expandedPaths: new Set([...expanded].filter((f) => !closed.includes(f))) });
  return closed;
}

function openFolders(folders: readonly string[]): void {
  if (folders.length === 0) return;
  useWorkspaceTreeStore.setState({ expandedPaths: new Set([...useWorkspaceTreeStore.getState().expandedPaths, ...folders]) });
}

// The tabs and folders are another space's once the user has switched meanwhile.
const stillIn = (space: string) => useSpaceStore.getState().orgId === space;

async function renameAndFollow(from: string, to: string, space: string, rename: RenameEntry): Promise<boolean> {
  const closed = closeFoldersUnder(from);
  try {
    await rename({ from, to, space });
  } catch {
    if (stillIn(space)) openFolders(closed);
    return false;
  }
  if (stillIn(space)) {
    openFolders(closed.map((folder) => to + folder.slice(from.length)));
    followMovedTabs(from, to);
  }
  return true;
}

/** Answers whether the entry moved. */
export function moveWorkspaceEntry(path: string, targetFolder: string, space: string, rename: RenameEntry): Promise<boolean> {
  const to = movedPath(path, targetFolder);
  return to === null ? Promise.resolve(false) : renameAndFollow(path, to, space, rename);
}

/** Answers whether the entry was renamed. */
export function renameWorkspaceEntry(path: string, name: string, space: string, rename: RenameEntry): Promise<boolean> {
  const to = renamedPath(path, name);
  return to === null ? Promise.resolve(false) : renameAndFollow(path, to, space, rename);
}

/** Answers whether the entry was deleted. */
export async function deleteWorkspaceEntry(path: string, space: string, remove: DeleteEntry): Promise<boolean> {
  const closed = closeFoldersUnder(path);
  try {
    await remove({ path, space });
  } catch {
    if (stillIn(space)) openFolders(closed);
    return false;
  }
  if (stillIn(space)) closeTabsUnder(path);
  return true;
}
