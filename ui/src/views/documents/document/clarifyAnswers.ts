// The clarify questions as the document card keeps them: which are settled
// and how (matched to the stored questions by id, else by place), the answer
// sent for the chosen options and the typed text, and the toast of a save.
import type { ClarifyResult } from "../../../knowledge/teaching";
import type { ClarifyQuestion } from "../../../knowledge/reading/pipeline/types";
import { CLARIFY_TEXTS } from "../shared/texts";

export type QuestionState = "open" | "corrected" | "answered" | "dismissed" | "self_answered";

/** A rejected question reads as corrected, then answered, dismissed, answered by the document. */
export function questionState(q: Pick<ClarifyQuestion, "rejected" | "answered" | "dismissed" | "self_answered"> | undefined): QuestionState {
  if (!q) return "open";
  if (q.rejected) return "corrected";
  if (q.answered) return "answered";
  if (q.dismissed) return "dismissed";
  if (q.self_answered) return "self_answered";
  return "open";
}

/** The stored state of each shown question: the stored question with its id, else the one at its place. */
export function storedStates(shown: readonly { question: ClarifyQuestion; index: number }[], stored: readonly ClarifyQuestion[]): QuestionState[] {
  return shown.map(({ question, index }) => questionState((question.id ? stored.find((s) => s.id === question.id) : undefined) ?? stored[index]));
}

/** The chosen options, then the typed text, joined with "; ". */
export function answerText(chosen: readonly string[], typed: string): string {
  return [...chosen, typed.trim()].filter((part) => part !== "").join("; ");
}

export function savedToast(r: ClarifyResult): string {
  if (!r.savedVerified) return CLARIFY_TEXTS.machineSet;
  const parts = [CLARIFY_TEXTS.savedVerified];
  if (r.refiled > 0) parts.push(CLARIFY_TEXTS.refiled(r.refiled));
  if (r.indexUpdated) parts.push(CLARIFY_TEXTS.indexUpdated);
  if (r.reReadPages) parts.push(CLARIFY_TEXTS.reRead(r.reReadPages[0], r.reReadPages[1]));
  return CLARIFY_TEXTS.applied + parts.join(", ");
}
