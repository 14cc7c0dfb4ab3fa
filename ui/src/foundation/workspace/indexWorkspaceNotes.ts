// The user's notes are found by the material search through the workspace
// index, brought up to date whenever a space is entered or a sync brought
// files in.
import { workspaceIndexUpdate } from "../native";
import { installSpaceWork } from "../shell/start/enterSpace";

/** Never rejects: an index that cannot be updated now catches up at the next change. */
export async function indexWorkspaceNotes(space: string): Promise<void> {
  try {
    await workspaceIndexUpdate(space);
  } catch (e) {
    console.warn("[workspace] note indexing failed", e);
  }
}

/** Makes it the shell's note-indexing step of entering a space. */
export function registerNoteIndexing(): void {
  installSpaceWork({ indexWorkspaceNotes });
}
