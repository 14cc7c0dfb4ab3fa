// The names a document gets when it is taken in: the safe file name of its
// stored copy, which workspace files count as documents, and media types.

const SAFE_NAME_MAX = 120;

/** Runs of characters other than ASCII letters, digits, ".", "_" and "-" as one "_", cut to 120; "document" when nothing is left. */
export function safeDocumentName(name: string): string {
  const safe = name.replace(/[^A-Za-z0-9._-]+/g, "_").slice(0, SAFE_NAME_MAX);
  return safe === "" ? "document" : safe;
}

/** Workspace files that are taken in as documents (read by the reading job) rather than as notes. */
export const DOCUMENT_FILE = /\.(pdf|docx?|pptx?|xlsx?)$/i;

const MEDIA_TYPES: Readonly<Record<string, string>> = {
  pdf: "application/pdf",
  doc: "application/msword",
  docx: "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  ppt: "application/vnd.ms-powerpoint",
  pptx: "application/vnd.openxmlformats-officedocument.presentationml.presentation",
  xls: "application/vnd.ms-excel",
  xlsx: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
};

/** The media type of a document by its extension, else `fallback`. */
export function mimeOf(name: string, fallback = "application/octet-stream"): string {
  const dot = name.lastIndexOf(".");
  const extension = dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
  return Object.hasOwn(MEDIA_TYPES, extension) ? MEDIA_TYPES[extension]! : fallback;
}

/** The last component of a path, split on either slash. */
export const fileNameOf = (path: string): string => path.split(/[/\\]/).pop() ?? path;
