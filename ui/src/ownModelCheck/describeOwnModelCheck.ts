// The sentence the settings view shows for a check's outcome.
import {
  CHAT_ONLY_NOT_CALLED_TEXT,
  CHAT_ONLY_OLLAMA_TEXT,
  CHAT_ONLY_REFUSED_TEXT,
  NO_VISION_NOTE,
  READING_QUALITY_NOTE,
  checkedSeconds,
  READY_LEAD,
  READY_REST,
  READY_REST_OWN_ONLY,
  SAMPLE_READ_FAILED_END,
  SAMPLE_READ_FAILED_NOTE,
  SAMPLE_READ_OK_NOTE,
  STOPPED_TEXT,
  TOO_SMALL_OLLAMA_LEAD,
  TOO_SMALL_OLLAMA_REST,
  TOO_SMALL_SERVER_LEAD,
  TOO_SMALL_SERVER_REST,
} from "./describeTexts";
import { hostedModelsAvailable } from "../model/hosted/hostedService";
import type { OwnModelCheckResult, SampleReadOutcome } from "./types";

const grouped = new Intl.NumberFormat("en-US", { useGrouping: true, maximumFractionDigits: 0 });

/** " ({n} tokens)", or nothing when the window is not known. */
const windowNote = (window: number | null): string => (window === null ? "" : " (" + grouped.format(window) + " tokens)");

export function sampleReadNote(reads: SampleReadOutcome | undefined): string {
  if (!reads) return "";
  const head =
    reads.outcome === "ok"
      ? SAMPLE_READ_OK_NOTE
      : SAMPLE_READ_FAILED_NOTE + (reads.detail ? " (" + reads.detail + ")" : "") + SAMPLE_READ_FAILED_END;
  return head + (reads.figures === "skipped_no_vision" ? NO_VISION_NOTE : "") + READING_QUALITY_NOTE;
}

export function describeOwnModelCheck(result: OwnModelCheckResult): string {
  switch (result.state) {
    case "ready":
      return READY_LEAD + checkedSeconds(result.seconds) + (hostedModelsAvailable() ? READY_REST : READY_REST_OWN_ONLY) + sampleReadNote(result.reads);
    case "chat_only": {
      const text = !result.refused ? CHAT_ONLY_NOT_CALLED_TEXT : result.ollama ? CHAT_ONLY_OLLAMA_TEXT : CHAT_ONLY_REFUSED_TEXT;
      return text + sampleReadNote(result.reads);
    }
    case "context_too_small":
      return result.ollama
        ? TOO_SMALL_OLLAMA_LEAD + windowNote(result.window) + TOO_SMALL_OLLAMA_REST
        : TOO_SMALL_SERVER_LEAD + windowNote(result.window) + TOO_SMALL_SERVER_REST;
    case "stopped":
      return STOPPED_TEXT;
    case "failed":
      return result.reason;
  }
}
