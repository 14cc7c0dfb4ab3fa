// How far a document is read: its read page ranges merged, the state that
// count gives, whether a range is read already, and how many of a machine's
// clarifying questions are still open.
import { mergedReadRanges, pagesReadInDepth, type PageRange } from "../../index/coverage/readingState";
import type { ClarifyQuestion } from "./types";

export type ReadingState = "none" | "partial" | "deep";

/** Sorted, with ranges that overlap or touch joined. */
export const mergePageRanges = (ranges: readonly unknown[] | null | undefined): PageRange[] => mergedReadRanges(ranges);

export function readingStateOf(ranges: readonly unknown[] | null | undefined, pageCount: number): ReadingState {
  const read = pagesReadInDepth({ pageCount, deepReadRanges: ranges });
  if (read <= 0) return "none";
  return pageCount > 0 && read >= pageCount ? "deep" : "partial";
}

/** Whether one merged range holds the whole of first..last. */
export const rangeIsRead = (ranges: readonly unknown[] | null | undefined, first: number, last: number): boolean =>
  mergePageRanges(ranges).some(([a, b]) => a <= first && last <= b);

export const isOpenQuestion = (q: ClarifyQuestion): boolean => !q.answered && !q.dismissed && !q.rejected && !q.self_answered;

export const countOpenQuestions = (questions: readonly ClarifyQuestion[] | null | undefined): number =>
  (questions ?? []).filter(isOpenQuestion).length;

/** Three questions, one more for every hundred pages, at most eight. */
export const questionBudget = (pageCount: number): number => Math.min(8, 3 + Math.floor(Math.max(0, pageCount) / 100));
