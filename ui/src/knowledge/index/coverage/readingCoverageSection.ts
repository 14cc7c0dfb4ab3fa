// The reading-coverage block of a machine's overview: made from the reading
// record each time the root is shown, never by the model, so it cannot drift
// from what was really read.
import { isReadInFull, mergedReadRanges, readingStateText, type PageRange, type ReadingRecord } from "./readingState";

export const COVERAGE_HEADING = "### Reading coverage";
export const COVERAGE_LEAD =
  "From the reading record, page by page (kept by Zelt, not by the index). Pages not read in depth can still be read on demand with read_document_region.";
/** The same lead as a person reads it in the System Index: the assistant's tool and the index's bookkeeping left out. */
export const COVERAGE_LEAD_FOR_PEOPLE = "From the reading record, page by page. Pages not read in depth are read when a question needs them.";

/** An overview as the System Index view shows it: the coverage block's lead in a person's words. */
export const coverageForPeople = (markdown: string): string => markdown.replace(COVERAGE_LEAD, COVERAGE_LEAD_FOR_PEOPLE);

export interface CoverageSectionEntry {
  title: string;
  page_start: number;
  page_end: number;
}

export interface CoverageDocument extends ReadingRecord {
  name: string;
  /** The structure map's sections. */
  sections?: readonly CoverageSectionEntry[];
}

const DOCUMENTS_LISTED = 10;
const FULL_NAMES_LISTED = 12;
const SECTIONS_NAMED = 4;
const SPANS_NAMED = 5;
const SECTION_TITLE_MAX = 50;

const titleCut = (t: string): string => {
  const chars = Array.from(t);
  return chars.length <= SECTION_TITLE_MAX ? t : `${chars.slice(0, SECTION_TITLE_MAX - 1).join("")}…`;
};

const covered = (ranges: readonly PageRange[], a: number, b: number) => ranges.some(([x, y]) => x <= a && b <= y);

function unreadSpans(ranges: readonly PageRange[], pageCount: number): PageRange[] {
  const spans: [number, number][] = [];
  let next = 1;
  for (const [a, b] of ranges) {
    if (a > next) spans.push([next, Math.min(a - 1, pageCount)]);
    next = Math.max(next, b + 1);
    if (next > pageCount) break;
  }
  if (next <= pageCount) spans.push([next, pageCount]);
  return spans.filter(([a, b]) => a <= b);
}

const span = ([a, b]: PageRange) => (a === b ? `p.${a}` : `p.${a}-${b}`);

function documentLine(d: CoverageDocument): string {
  const state = readingStateText(d);
  const n = d.pageCount ?? 0;
  const ranges = mergedReadRanges(d.deepReadRanges);
  if (n <= 0 || ranges.length === 0) return `- ${d.name}: ${state}.`;
  const unread = (d.sections ?? []).filter((s) => s.page_start <= s.page_end && !covered(ranges, s.page_start, s.page_end));
  if (unread.length > 0) {
    const named = unread.slice(0, SECTIONS_NAMED).map((s) => `${titleCut(s.title)} (p.${s.page_start}-${s.page_end})`);
    const more = unread.length - named.length;
    return `- ${d.name}: ${state}; not yet read in full: ${named.join(", ")}${more > 0 ? `, and ${more} more section${more === 1 ? "" : "s"}` : ""}.`;
  }
  const spans = unreadSpans(ranges, n);
  const named = spans.slice(0, SPANS_NAMED).map(span);
  const more = spans.length - named.length;
  return `- ${d.name}: ${state}; not yet read: ${named.join(", ")}${more > 0 ? `, and ${more} more spans` : ""}.`;
}

/** The block, or "" for a machine without documents. */
export function readingCoverageSection(documents: readonly CoverageDocument[]): string {
  if (documents.length === 0) return "";
  const byName = [...documents].sort((a, b) => a.name.localeCompare(b.name));
  const partly = byName.filter((d) => !isReadInFull(d));
  const full = byName.filter(isReadInFull);
  const lines = [COVERAGE_HEADING, COVERAGE_LEAD, ...partly.slice(0, DOCUMENTS_LISTED).map(documentLine)];
  if (partly.length > DOCUMENTS_LISTED) lines.push(`- ${partly.length - DOCUMENTS_LISTED} more documents are partly read or not read yet.`);
  if (full.length > 0) {
    const more = full.length - FULL_NAMES_LISTED;
    lines.push(`- Read in full: ${full.slice(0, FULL_NAMES_LISTED).map((d) => d.name).join(", ")}${more > 0 ? `, and ${more} more` : ""}.`);
  }
  return lines.join("\n");
}

/** A root's text without the block, as a person's edit of the shown text is saved. */
export function withoutCoverageBlock(text: string): string {
  const lines = text.split("\n");
  const out: string[] = [];
  let found = false;
  for (let i = 0; i < lines.length; i++) {
    if (lines[i].trim() !== COVERAGE_HEADING) {
      out.push(lines[i]);
      continue;
    }
    found = true;
    let j = i + 1;
    if (lines[j]?.startsWith("From the reading record")) j++;
    while (j < lines.length && lines[j].startsWith("- ")) j++;
    i = j - 1;
  }
  // The blank line that set the block apart goes with it.
  return found ? out.join("\n").replace(/\s+$/, "") : text;
}
