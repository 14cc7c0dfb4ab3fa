// Files from the computer written into a workspace folder, one after another,
// each under its own name (a file of that name there is written over).
import { toast } from "sonner";

import { failureMessage } from "../foundation/data";
import type { WriteBytesChange } from "../foundation/workspace";
import { childPath } from "./entries";
import { EXPLORER_TEXTS } from "./explorerTexts";

/** The byte-writing mutation, which leaves the wording of a failure to its caller. */
export type WriteBytes = (change: WriteBytesChange) => Promise<unknown>;

/** Answers how many files were written; each failure has its toast and the next file still goes. */
export async function uploadFiles(files: readonly File[], folder: string, space: string, write: WriteBytes): Promise<number> {
  let written = 0;
  for (const file of files) {
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      await write({ path: childPath(folder, file.name), bytes, space });
      written += 1;
    } catch (e) {
      toast.error(EXPLORER_TEXTS.uploadFailed(file.name, failureMessage(e)));
    }
  }
  return written;
}
