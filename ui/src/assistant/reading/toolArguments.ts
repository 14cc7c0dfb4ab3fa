// How the reading tools read their text arguments (kept as given but for the
// blanks around them, since paths and code must not change), and the names
// and kinds of workspace files.

/** The argument as trimmed text ("" when absent). */
export const textArgument = (value: unknown): string =>
  typeof value === "string" ? value.trim() : typeof value === "number" ? String(value) : "";

/** The last component of a workspace path. */
export const fileNameOf = (path: string): string => path.replace(/\/+$/, "").split("/").pop() ?? path;

/** The lower-cased extension of a path, without its dot ("" when none). */
export function extensionOf(path: string): string {
  const name = fileNameOf(path);
  const dot = name.lastIndexOf(".");
  return dot <= 0 ? "" : name.slice(dot + 1).toLowerCase();
}

export const isHtmlPath = (path: string): boolean => ["htm", "html"].includes(extensionOf(path));

export const quotedList = (items: readonly string[]): string => items.map((t) => `"${t}"`).join(", ");
