// How far a document has been read, from its reading record: the pages read
// in depth (the read ranges merged) and the words that say it.

import { counted } from "../../../foundation/data";

export type PageRange = readonly [number, number];

export interface ReadingRecord {
  pageCount?: number | null;
  /** [first page, last page] pairs, as stored. */
  deepReadRanges?: readonly unknown[] | null;
  extractionState?: string | null;
}

const pageNumber = (v: unknown): number | null => (typeof v === "number" && Number.isFinite(v) ? Math.trunc(v) : null);

/** The stored pairs sorted, inverted or broken ones left out, overlapping or adjacent ones merged. */
export function mergedReadRanges(ranges: readonly unknown[] | null | undefined): PageRange[] {
  const pairs: [number, number][] = [];
  for (const r of ranges ?? []) {
    if (!Array.isArray(r) || r.length < 2) continue;
    const [a, b] = [pageNumber(r[0]), pageNumber(r[1])];
    if (a !== null && b !== null && a <= b) pairs.push([a, b]);
  }
  pairs.sort((x, y) => x[0] - y[0] || x[1] - y[1]);
  const merged: [number, number][] = [];
  for (const [a, b] of pairs) {
    const last = merged[merged.length - 1];
    if (last && a <= last[1] + 1) last[1] = Math.max(last[1], b);
    else merged.push([a, b]);
  }
  return merged;
}

/** Pages read in depth, counted inclusively, within the document when its page count is known. */
export function pagesReadInDepth(record: ReadingRecord): number {
  const n = record.pageCount ?? 0;
  return mergedReadRanges(record.deepReadRanges).reduce((sum, [a, b]) => {
    const [from, to] = n > 0 ? [Math.max(a, 1), Math.min(b, n)] : [a, b];
    return sum + Math.max(0, to - from + 1);
  }, 0);
}

export const isReadInFull = (record: ReadingRecord): boolean => (record.pageCount ?? 0) > 0 && pagesReadInDepth(record) >= (record.pageCount ?? 0);


export function readingStateText(record: ReadingRecord): string {
  const n = record.pageCount ?? 0;
  const read = pagesReadInDepth(record);
  if (n > 0 && read >= n) return `read in full (${counted(n, "page")})`;
  if (read > 0) return n > 0 ? `${read} of ${n} pages read in depth` : `${counted(read, "page")} read in depth`;
  const state = record.extractionState ?? "none";
  return state !== "none" && state !== "" ? "skimmed for its structure, not read in depth yet" : "not read yet";
}
