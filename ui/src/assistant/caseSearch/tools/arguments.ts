// Reading the model's arguments the way every case-search tool does: text with
// white space collapsed, and counts rounded into their range.
import { collapse, textOf } from "../../../knowledge/text";

export interface CountRange {
  default: number;
  min: number;
  max: number;
}

export const textArg = (value: unknown): string => collapse(textOf(value));

/** A whole number within the range; the default when not given or not a number. */
export function countArg(value: unknown, range: CountRange): number {
  const n = typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : NaN;
  if (!Number.isFinite(n)) return range.default;
  return Math.min(range.max, Math.max(range.min, Math.round(n)));
}

export { counted as plural } from "../../../foundation/data/conventions/counts";
