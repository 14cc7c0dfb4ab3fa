// The save when a note's tab closes or its editor goes away with unsaved
// text: the file is read again and written only if it still holds what the
// editor last saw, so that a change made elsewhere meanwhile (the assistant, a
// sync, another window) is not overwritten. When the editor is already gone
// the edits are then not written, and a toast that stays until dismissed says
// so and offers them for the clipboard.
import type { QueryClient } from "@tanstack/react-query";
import { toast } from "sonner";

import { workspaceKeys } from "../../../foundation/data";
import type { TabSaveOutcome } from "../../../foundation/stores/tabSaving";
import { wsRead, wsWrite } from "../../../foundation/workspace";
import { sameText, textToWrite } from "./lineBreaks";
import { NOTE_TEXTS } from "./noteTexts";

export interface UnsavedNote {
  path: string;
  space: string;
  text: string;
  savedText: string;
  crlf: boolean;
  /** The cache whose copy of the file is refreshed after the write. */
  client: QueryClient;
}

const nameOf = (path: string) => path.slice(path.lastIndexOf("/") + 1);

function offerEdits(note: UnsavedNote): void {
  const edits = textToWrite(note.text, note.crlf);
  toast.error(NOTE_TEXTS.changedElsewhere(nameOf(note.path)), {
    duration: Infinity,
    closeButton: true,
    action: {
      label: NOTE_TEXTS.copyEdits,
      onClick: () => void navigator.clipboard?.writeText(edits).catch(() => {}),
    },
  });
}

/** Writes the file's new content; throws when it could not. */
export type WriteNote = (path: string, content: string) => Promise<unknown>;

/** Writes the edits only over the text the editor last saw (line breaks aside). */
export async function saveIfUnchanged(note: UnsavedNote, write: WriteNote): Promise<TabSaveOutcome> {
  let onDisk: string;
  try {
    onDisk = (await wsRead(note.path, note.space)).content;
  } catch {
    return "failed";
  }
  if (!sameText(onDisk, note.savedText)) return "changed-elsewhere";
  try {
    await write(note.path, textToWrite(note.text, note.crlf));
    return "saved";
  } catch {
    return "failed";
  }
}

/** The save after the editor went: answers whether the edits were written. Read and write failures are silent. */
export async function closingSave(note: UnsavedNote): Promise<boolean> {
  const outcome = await saveIfUnchanged(note, async (path, content) => {
    await wsWrite(path, content, "user", note.space);
    await note.client.invalidateQueries({ queryKey: workspaceKeys.file(note.space, note.path) });
  });
  if (outcome === "changed-elsewhere") offerEdits(note);
  return outcome === "saved";
}
