// The sections a document is read in: the skim's sections joined where they
// are one, and the deep-read plan (the important kinds first, every page not
// in a section as a "Pages a-b" section, finished sections left out).
import { RATED_VALUES_SECTION_KIND } from "../calls";
import { rangeIsRead } from "./readingState";
import type { SkimSection } from "./types";

const MAX_SECTIONS = 80;
const KIND_ORDER = ["error_codes", "troubleshooting", RATED_VALUES_SECTION_KIND, "calibration", "safety", "maintenance"];

export function normalizedTitle(title: string): string {
  return title
    .toLowerCase()
    .replace(/^[\d.:()[\]\-–—\s]+/u, "")
    .replace(/[.:()[\]\-–—]/gu, "")
    .replace(/[^\p{L}\p{N}]+/gu, " ")
    .trim();
}

const overlap = (a: SkimSection, b: SkimSection) => Math.min(a.page_end, b.page_end) - Math.max(a.page_start, b.page_start) + 1;
const span = (s: SkimSection) => s.page_end - s.page_start + 1;

function isOne(a: SkimSection, b: SkimSection): boolean {
  if (normalizedTitle(a.title) === normalizedTitle(b.title)) return true;
  return overlap(a, b) > Math.min(span(a), span(b)) / 2;
}

export function mergeSkimSections(sections: readonly SkimSection[]): SkimSection[] {
  const out: SkimSection[] = [];
  for (const s of sections) {
    if (!(s.page_end >= s.page_start)) continue;
    const into = out.find((o) => isOne(o, s));
    if (!into) {
      out.push({ title: s.title, page_start: s.page_start, page_end: s.page_end, kind: s.kind || "other" });
      continue;
    }
    into.page_start = Math.min(into.page_start, s.page_start);
    into.page_end = Math.max(into.page_end, s.page_end);
    if (s.title.length > into.title.length) into.title = s.title;
    if (into.kind === "other" && s.kind) into.kind = s.kind;
  }
  return out.slice(0, MAX_SECTIONS);
}

const kindRank = (kind: string) => {
  const at = KIND_ORDER.indexOf(kind);
  return at < 0 ? KIND_ORDER.length : at;
};

/** The page spans of 1..pageCount that no section covers. */
function gaps(sections: readonly SkimSection[], pageCount: number): SkimSection[] {
  const covered = new Array<boolean>(pageCount + 1).fill(false);
  for (const s of sections) for (let p = Math.max(1, s.page_start); p <= Math.min(pageCount, s.page_end); p++) covered[p] = true;
  const out: SkimSection[] = [];
  for (let p = 1; p <= pageCount; p++) {
    if (covered[p]) continue;
    const start = p;
    while (p + 1 <= pageCount && !covered[p + 1]) p++;
    out.push({ title: `Pages ${start}-${p}`, page_start: start, page_end: p, kind: "other" });
  }
  return out;
}

export function planDeepReadSections(sections: readonly SkimSection[], pageCount: number, readRanges: readonly unknown[] | null = []): SkimSection[] {
  const merged = mergeSkimSections(sections).sort((a, b) => kindRank(a.kind) - kindRank(b.kind) || a.page_start - b.page_start);
  return [...merged, ...gaps(merged, pageCount)].filter((s) => !rangeIsRead(readRanges, s.page_start, s.page_end));
}

/** A gap section's title, which is not one of the job's deep-read sections. */
export const isGapSection = (title: string): boolean => /^Pages \d/.test(title);
