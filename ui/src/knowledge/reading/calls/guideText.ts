// The part of the organisation's reading guide a call gets, and how it joins
// the system text: trimmed, at most 4,000 characters, after a fixed lead.
import type { ReadingGuide } from "../../../foundation/data";
import { cut } from "../../text";
import { guideKindFor } from "./readingPrompt";
import type { ReadingRequest } from "./readingRequest";

export const GUIDE_MAX_CHARS = 4000;
export const GUIDE_LEAD =
  "Guidance from the organisation that owns these documents, which applies where it does not contradict the instructions above:";

/** The guide's text for this call ("" when the guide has none). */
export const guideTextFor = (guide: ReadingGuide | null, request: ReadingRequest): string =>
  guide ? guide[guideKindFor(request)] ?? "" : "";

/** The system text with the guide appended after a blank line, or as it is when the guide says nothing. */
export function withGuide(system: string, guideText: string | null | undefined): string {
  const text = cut((guideText ?? "").trim(), GUIDE_MAX_CHARS);
  return text === "" ? system : system + "\n\n" + GUIDE_LEAD + "\n" + text;
}
