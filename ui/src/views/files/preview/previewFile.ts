// Where a previewed page is written and how its frame addresses it. The file
// name depends only on the page's path, so a page overwrites its own earlier
// preview; the query changes with the content, so the frame loads it afresh.
import { PREVIEW_FOLDER } from "../../../foundation/mathjax/stageMathJax";
import { appDataDir, convertFileSrc, joinPath, mkdir, writeTextFile } from "../../../foundation/native";

/** A 32-bit hash of the path: from 5381, h = (h × 33) XOR each UTF-16 unit, unsigned. */
export function previewHash(path: string): number {
  let h = 5381;
  for (let i = 0; i < path.length; i++) h = (Math.imul(h, 33) ^ path.charCodeAt(i)) >>> 0;
  return h;
}

/** "{h}.html", the hash in lower-case hexadecimal. */
export const previewFileName = (path: string): string => `${previewHash(path).toString(16)}.html`;

/** "?v=" with the page's length in base 36, then (hash XOR length) as a signed 32-bit number in base 36. */
export function previewQuery(path: string, page: string): string {
  const length = page.length;
  return `?v=${length.toString(36)}${((previewHash(path) ^ length) | 0).toString(36)}`;
}

/** Writes the generated page as the path's preview file; answers the address the frame loads. */
export async function writePreviewFile(path: string, page: string): Promise<string> {
  const folder = await joinPath(await appDataDir(), PREVIEW_FOLDER);
  await mkdir(folder);
  const file = await joinPath(folder, previewFileName(path));
  await writeTextFile(file, page);
  return convertFileSrc(file) + previewQuery(path, page);
}
