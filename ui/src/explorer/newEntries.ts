// New files and folders from the names the user types. A new file is a
// Markdown note unless its name already says it is a page or a text file,
// never replaces a file of the same name, and opens with the caret in it.
import { toast } from "sonner";

import { focusEditorWhenShown } from "../foundation/stores/editorFocus";
import { useSpaceStore } from "../foundation/stores/spaceStore";
import { useTabStore } from "../foundation/stores/tabStore";
import { wsList, wsRead, type PathChange, type WriteTextChange } from "../foundation/workspace";
import { workspaceTab } from "../markdown/links/openWorkspaceTab";
import { childPath, fileKindOf } from "./entries";
import { EXPLORER_TEXTS } from "./explorerTexts";

/** The window's mutations, which report their own failures. */
export type WriteNewFile = (change: WriteTextChange) => Promise<unknown>;
export type MakeFolder = (change: PathChange) => Promise<unknown>;

/** The file name for the typed text: slashes become "-", ".md" is added unless the name has a known kind; null when blank. */
export function newFileName(typed: string): string | null {
  const name = typed.trim().replace(/[/\\]+/g, "-");
  if (name === "") return null;
  return fileKindOf(name) ? name : `${name}.md`;
}

/**
 * Whether the folder already holds the name. When the listing fails the path
 * is read instead: a file that is there is never written over with nothing.
 */
async function nameTaken(folder: string, name: string, space: string): Promise<boolean> {
  try {
    const listing = await wsList(folder, space);
    return listing.entries.some((entry) => entry.name === name);
  } catch {
    try {
      await wsRead(childPath(folder, name), space);
      return true;
    } catch {
      return false;
    }
  }
}

export type NewFileOutcome = "blank" | "taken" | "created" | "failed";

/** Opens the new file's tab, its editor taking the caret: what follows "New file" is typing. */
function openNewFile(path: string): void {
  const tab = workspaceTab(path);
  focusEditorWhenShown(tab.id);
  useTabStore.getState().openTab(tab);
}

/** Creates the empty file in the folder ("" for the top) and opens it. */
export async function createWorkspaceFile(folder: string, typed: string, space: string, write: WriteNewFile): Promise<NewFileOutcome> {
  const name = newFileName(typed);
  if (name === null) return "blank";
  if (await nameTaken(folder, name, space)) {
    toast.error(EXPLORER_TEXTS.fileExists(name));
    return "taken";
  }
  const path = childPath(folder, name);
  try {
    await write({ path, content: "", reason: "user", space });
  } catch {
    return "failed";
  }
  // Not in a space the user has left meanwhile.
  if (useSpaceStore.getState().orgId === space) openNewFile(path);
  return "created";
}

/** Creates the folder with the typed name as it is (trimmed); answers whether it was made. */
export async function createWorkspaceFolder(folder: string, typed: string, space: string, make: MakeFolder): Promise<boolean> {
  const name = typed.trim();
  if (name === "") return false;
  try {
    await make({ path: childPath(folder, name), space });
    return true;
  } catch {
    return false;
  }
}
