// What the reading status card shows for a document, from its row, the live
// reading state of this window and its latest reading job: the badge (the
// first that applies), the error, and the ways to go on.
import type { LiveExtraction } from "../../../knowledge/reading/pipeline/extractionManager";
import { pagesReadInDepth } from "../../../knowledge/index/coverage/readingState";
import type { DocumentRecord, ReadingJob } from "../shared/documentReads";
import { READING_TEXTS } from "../shared/texts";

export type BadgeKind = "running" | "failed" | "interrupted" | "waiting" | "skimmed" | "read-of" | "read" | "partial";

export interface ReadingBadge {
  kind: BadgeKind;
  text: string;
  hint?: string;
}

export type ReadingAction = "remaining" | "resume" | "skip";

export interface ReadingButton {
  action: ReadingAction;
  label: string;
  tip: string;
}

export interface ReadingStatus {
  /** Nothing was read or started yet: the setup card stands in the card's place. */
  setup: boolean;
  running: boolean;
  waiting: boolean;
  badge: ReadingBadge | null;
  /** After a failure or an interruption. */
  error: string | null;
  read: number;
  pages: number;
  buttons: ReadingButton[];
}

export interface ReadingInputs {
  doc: Pick<DocumentRecord, "status" | "pageCount" | "deepReadRanges" | "extractionState">;
  live?: Pick<LiveExtraction, "status" | "progress" | "error"> | null;
  job?: Pick<ReadingJob, "status" | "progress" | "errorMessage"> | null;
}

export function readingStatus({ doc, live, job }: ReadingInputs): ReadingStatus {
  const running = live?.status === "running" || job?.status === "processing";
  const waiting = job?.status === "waiting" && !running;
  const failed = live?.status === "failed" || job?.status === "failed";
  const interrupted = job?.status === "interrupted";
  const completed = job?.status === "completed";
  const pages = doc.pageCount;
  const read = pagesReadInDepth({ pageCount: pages, deepReadRanges: doc.deepReadRanges });
  const missing = completed && pages > 0 && read < pages;

  let badge: ReadingBadge | null = null;
  if (running) {
    const percent = live?.status === "running" ? Math.round(live.progress) : Math.round((job?.progress ?? 0) * 100);
    badge = { kind: "running", text: READING_TEXTS.reading(percent), hint: READING_TEXTS.dontClose };
  } else if (failed) badge = { kind: "failed", text: READING_TEXTS.failed };
  else if (interrupted) badge = { kind: "interrupted", text: READING_TEXTS.interrupted };
  else if (waiting) badge = { kind: "waiting", text: READING_TEXTS.waiting };
  else if (doc.extractionState === "skimmed") badge = { kind: "skimmed", text: READING_TEXTS.skimmed };
  else if (missing) badge = { kind: "read-of", text: READING_TEXTS.readOf(read, pages) };
  else if (completed) badge = { kind: "read", text: READING_TEXTS.read };
  else if (doc.extractionState === "partial") badge = { kind: "partial", text: READING_TEXTS.partial };

  const buttons: ReadingButton[] = [];
  if (!running) {
    if (missing) buttons.push({ action: "remaining", label: READING_TEXTS.readRemaining(pages - read), tip: READING_TEXTS.readRemainingTip });
    if (waiting) buttons.push({ action: "skip", label: READING_TEXTS.skip, tip: READING_TEXTS.skipTip });
    else if (failed || interrupted) buttons.push({ action: "resume", label: READING_TEXTS.resume, tip: READING_TEXTS.resumeTip });
  }

  return {
    setup: doc.status === "uploaded" && !live && !job,
    running,
    waiting,
    badge,
    error: !running && (failed || interrupted) ? live?.error || job?.errorMessage || null : null,
    read,
    pages,
    buttons,
  };
}
