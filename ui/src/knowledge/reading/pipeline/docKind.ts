// The kind of document a file is, from the format the native reader found
// and how many units it has.
import type { DocUnits } from "./types";

export function docKindOf(units: Pick<DocUnits, "doc_format" | "units" | "total_units">): string {
  const count = Math.max(units.total_units ?? 0, units.units.length);
  switch (units.doc_format) {
    case "image":
      return "screenshot";
    case "pptx":
      return "slides";
    case "xlsx":
    case "xls":
    case "xlsm":
      return "datasheet";
    case "text":
      return "note";
    case "docx":
      return count === 1 ? "note" : "manual";
    default:
      return count <= 4 ? "datasheet" : "manual";
  }
}

/** Whether a failure says the input was too big for one call, which splitting mends. */
export const isTooLarge = (failure: unknown): boolean => /too large|too dense|truncated/i.test(failure instanceof Error ? failure.message : String(failure));

export const failureText = (failure: unknown): string => (failure instanceof Error ? failure.message : String(failure));
