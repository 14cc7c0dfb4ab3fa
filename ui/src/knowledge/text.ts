// Small text rules the knowledge modules share: limits counted in characters
// (code points, so a cut never splits a surrogate pair) and white space
// collapsed the way titles and names are stored.

/** The first `max` characters of `text`. */
export function cut(text: string, max: number): string {
  if (text.length <= max) return text;
  const chars = Array.from(text);
  return chars.length <= max ? text : chars.slice(0, max).join("");
}

/** Runs of white space as one space, trimmed. */
export const collapse = (text: string): string => text.replace(/\s+/g, " ").trim();

/** A value the model or a stored row gave, as text when it is text or a finite number; else "". */
export function textOf(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return "";
}

/** A metadata value read as an object: an object as it is, JSON text of one parsed, anything else {}. */
export function objectOf(value: unknown): Record<string, unknown> {
  let v = value;
  if (typeof v === "string") {
    try {
      v = JSON.parse(v);
    } catch {
      return {};
    }
  }
  return v !== null && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {};
}

/** Split into chunks of at most `size`, for statements that list ids. */
export function chunks<T>(items: readonly T[], size: number): T[][] {
  const out: T[][] = [];
  for (let i = 0; i < items.length; i += size) out.push(items.slice(i, i + size));
  return out;
}

/** "1 document", "2 documents": the count and the noun, with an "s" unless the count is one. */
export { counted } from "../foundation/data/conventions/counts";
