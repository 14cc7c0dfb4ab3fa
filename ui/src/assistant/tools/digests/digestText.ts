// The pieces every digest is made of: text cut with its whitespace collapsed,
// readers that take a member of an answer only when it has the expected
// shape, and the line budget that keeps a digest within its cap while
// counting what it left out.

export const DIGEST_LIMIT = 2000;
/** The least an item line may use, however many items share the budget. */
const ITEM_FLOOR = 160;

/** The text with its whitespace collapsed, cut to `max` characters with "…" at the cut. */
export function clip(value: unknown, max: number): string {
  const text = textOf(value).replace(/\s+/g, " ").trim();
  return cutKeepingLines(text, max);
}

/** The text cut to `max` characters with "…" at the cut, its lines kept. */
export function cutKeepingLines(text: string, max: number): string {
  if (text.length <= max) return text;
  return `${text.slice(0, Math.max(0, max - 1)).trimEnd()}…`;
}

/** A text or number as text; anything else as empty text. */
export function textOf(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return "";
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

export function listOf(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

export function recordsOf(value: unknown): Record<string, unknown>[] {
  return listOf(value).filter(isRecord);
}

/** The first member that holds text. */
export function firstText(record: Record<string, unknown>, ...keys: string[]): string {
  for (const key of keys) {
    const text = textOf(record[key]).trim();
    if (text) return text;
  }
  return "";
}

/** "1 case" / "2 cases". */
export { counted } from "../../../foundation/data/conventions/counts";

/** "p.3" or "p.3-5" from a first and last page, or empty without a first page. */
export function pageRange(first: unknown, last: unknown): string {
  const start = textOf(first);
  if (!start) return "";
  const end = textOf(last);
  return end && end !== start ? `p.${start}-${end}` : `p.${start}`;
}

/** A "label: text" line, or nothing when the text is empty. */
export function labelled(label: string, value: unknown, max: number): string[] {
  const text = clip(value, max);
  return text ? [`${label}: ${text}`] : [];
}

export interface DigestParts {
  /** Lines always kept, first. */
  head: string[];
  /** Lines added while they fit; leftovers are counted. An item of several lines keeps its later lines whole. */
  items?: (string | string[])[];
  /** Lines always kept, after the items. */
  tail?: string[];
  limit?: number;
}

/**
 * The head lines, then the item lines while they fit, then the tail lines.
 * Items left over are counted in "(+N more not shown)" on its own line, for
 * which earlier item lines give way when needed.
 */
export function composeDigest({ head, items = [], tail = [], limit = DIGEST_LIMIT }: DigestParts): string {
  const fixed = [...head, ...tail].filter((line) => line !== "");
  const fixedSize = fixed.reduce((sum, line) => sum + line.length + 1, 0);
  let remaining = limit - fixedSize;
  const perItem = Math.max(ITEM_FLOOR, items.length > 0 ? Math.floor(remaining / items.length) : 0);

  const shown: string[] = [];
  for (const item of items) {
    const line = itemText(item, perItem);
    if (line.length + 1 > remaining) break;
    shown.push(line);
    remaining -= line.length + 1;
  }
  let left = items.length - shown.length;
  while (left > 0 && moreLine(left).length + 1 > remaining && shown.length > 0) {
    remaining += shown.pop()!.length + 1;
    left += 1;
  }
  const lines = [...head.filter((l) => l !== ""), ...shown, ...(left > 0 ? [moreLine(left)] : []), ...tail.filter((l) => l !== "")];
  return cutKeepingLines(lines.join("\n"), limit);
}

function itemText(item: string | string[], budget: number): string {
  if (typeof item === "string") return cutKeepingLines(item, budget);
  const [first = "", ...rest] = item;
  const restSize = rest.reduce((sum, line) => sum + line.length + 1, 0);
  return [cutKeepingLines(first, Math.max(40, budget - restSize)), ...rest].join("\n");
}

function moreLine(left: number): string {
  return `(+${left} more not shown)`;
}
