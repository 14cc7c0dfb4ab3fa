// How the reading tools read their arguments: the registry has already checked
// each value's type, so these only apply defaults and limits, and name files.

/** The argument as trimmed text ("" when absent). */
export const textArgument = (value: unknown): string =>
  typeof value === "string" ? value.trim() : typeof value === "number" ? String(value) : "";

/** A whole number within [min, max], the default when absent or not a number. */
export function wholeNumber(value: unknown, fallback: number, min: number, max: number = Number.POSITIVE_INFINITY): number {
  const n = typeof value === "number" && Number.isFinite(value) ? Math.floor(value) : fallback;
  return Math.min(max, Math.max(min, n));
}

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
