// The text of a version as the dialog compares it: a record's chosen text
// field, else the whole record as indented JSON; a file as it is.
import type { VersionTarget } from "../../versions";

export function comparedText(target: VersionTarget, content: string, field: string): string {
  if (target.kind === "file") return content;
  let record: unknown;
  try {
    record = JSON.parse(content);
  } catch {
    return content;
  }
  if (record && typeof record === "object" && !Array.isArray(record)) {
    const value = (record as Record<string, unknown>)[field];
    if (typeof value === "string") return value;
  }
  return JSON.stringify(record, null, 2);
}
