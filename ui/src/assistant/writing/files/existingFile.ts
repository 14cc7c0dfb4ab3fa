// The current text of a file the writing tools would change, or null when it
// does not exist yet. Any other failure (a file that is not text, an
// unreadable one) is the caller's to report.
import { isNotFound, isNotText } from "../../../foundation/native";
import { wsRead } from "../../../foundation/workspace";

export const notTextFile = (path: string): string => `"${path}" is not a text file; the writing tools change only text files.`;

export async function readExisting(path: string, space: string): Promise<string | null> {
  try {
    const read = await wsRead(path, space);
    return typeof read?.content === "string" ? read.content : "";
  } catch (e) {
    if (isNotFound(e)) return null;
    if (isNotText(e)) throw notTextFile(path);
    throw e;
  }
}
