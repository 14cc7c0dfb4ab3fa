// Which dropped files the upload tab takes, and the media type it stores for
// one the system gave no type.
import { ACCEPTED_EXTENSIONS } from "../shared/texts";

/** The part from the last "." in lower case, or "" without one. */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot).toLowerCase();
}

export const isAcceptedName = (name: string): boolean => (ACCEPTED_EXTENSIONS as readonly string[]).includes(extensionOf(name));

const IMAGE_EXTENSIONS = new Set([".png", ".jpg", ".jpeg", ".webp"]);
const PLAIN_TEXT = new Set([".md", ".txt", ".log"]);

/** The type the system reports, else one told by the extension. */
export function droppedMime(file: { name: string; type?: string }): string {
  if (file.type) return file.type;
  const ext = extensionOf(file.name);
  if (ext === ".pdf") return "application/pdf";
  if (IMAGE_EXTENSIONS.has(ext)) return `image/${ext === ".jpg" ? "jpeg" : ext.slice(1)}`;
  if (PLAIN_TEXT.has(ext)) return "text/plain";
  return "application/octet-stream";
}

/** The file picker's filter: the accepted extensions, as the input's accept list. */
export const ACCEPT_ATTRIBUTE = ACCEPTED_EXTENSIONS.join(",");
