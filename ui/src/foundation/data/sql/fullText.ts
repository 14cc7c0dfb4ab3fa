// Free text to full-text match terms, and the two-pass search over them: every
// term first, then any term. Quotes are removed from the pieces so that text
// cannot change the match expression's syntax; the expression itself is bound.
import { rawQuery, type RawRow } from "./raw";

const TERM_CAP = 8;

export const STOP_WORDS: ReadonlySet<string> = new Set([
  "a", "an", "the", "and", "or", "of", "to", "in", "on", "at", "by", "for", "with", "from", "is", "are",
  "was", "were", "be", "it", "its", "this", "that", "after", "before", "when", "then", "not", "no", "per",
]);

/** Each piece of the text as a quoted prefix term; the first 8 when `cap` is set. */
export function ftsTerms(text: string, cap = false): string[] {
  const pieces = text
    .split(/\s+/)
    .map((p) => p.replaceAll('"', ""))
    .filter((p) => p.length > 0);
  return (cap ? pieces.slice(0, TERM_CAP) : pieces).map((p) => `"${p}"*`);
}

const bareWord = (term: string): string => term.replace(/["*]/g, "").toLowerCase();

export interface FtsSearchOptions {
  /** Leave stop words out of the second pass (unless that leaves nothing). */
  dropSmallWords?: boolean;
}

/**
 * Runs `sql` with the match expression as its first parameter, followed by
 * `params`: all terms first; when that finds nothing and there are several
 * terms, once more with any of them.
 */
export async function ftsSearch(
  sql: string,
  terms: readonly string[],
  params: readonly unknown[] = [],
  options: FtsSearchOptions = {},
): Promise<RawRow[]> {
  if (terms.length === 0) return [];
  const rows = await rawQuery(sql, [terms.join(" "), ...params]);
  if (rows.length > 0 || terms.length === 1) return rows;
  let anyOf = [...terms];
  if (options.dropSmallWords) {
    const kept = anyOf.filter((t) => !STOP_WORDS.has(bareWord(t)));
    if (kept.length > 0) anyOf = kept;
  }
  return rawQuery(sql, [anyOf.join(" OR "), ...params]);
}
