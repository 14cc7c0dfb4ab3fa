// The save when a note's editor goes away with unsaved text: the file is read
// again and written only if it still holds what the editor last saw, so that a
// change made elsewhere meanwhile (the assistant, a sync, another window) is
// not overwritten. Then the edits are not written, and a toast that stays
// until dismissed says so and offers them for the clipboard.
import type { QueryClient } from "@tanstack/react-query";
import { toast } from "sonner";

import { workspaceKeys } from "../../../foundation/data";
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

/** Answers whether the edits were written. Read and write failures are silent. */
export async function closingSave(note: UnsavedNote): Promise<boolean> {
  try {
    const onDisk = await wsRead(note.path, note.space);
    if (!sameText(onDisk.content, note.savedText)) {
      offerEdits(note);
      return false;
    }
    await wsWrite(note.path, textToWrite(note.text, note.crlf), "user", note.space);
    await note.client.invalidateQueries({ queryKey: workspaceKeys.file(note.space, note.path) });
    return true;
  } catch {
    return false;
  }
}
