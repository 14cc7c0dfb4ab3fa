// The current text of a file the writing tools would change, or null when it
// does not exist yet. Any other failure (a file that is not text, a refused
// path) is the caller's to report.
import { isNotFound } from "../../../foundation/native";
import { wsRead } from "../../../foundation/workspace";

export async function readExisting(path: string, space: string): Promise<string | null> {
  try {
    const read = await wsRead(path, space);
    return typeof read?.content === "string" ? read.content : "";
  } catch (e) {
    if (isNotFound(e)) return null;
    throw e;
  }
}
