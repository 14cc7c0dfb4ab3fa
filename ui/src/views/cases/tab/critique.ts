// The critique the user asks for on the case tab: one run per case at a
// time, its result kept per case until dismissed (or the window closes).
import { caseMaterial, runCritique } from "../../../assistant/cases";
import { errorText } from "../../../foundation/native";
import { useCaseReviewStore, type CaseReview } from "../../../foundation/stores/caseReviewStore";
import { currentModelProvider } from "../../../model";
import { useCurrentProfile } from "../../../workflow/currentProfile";
import { CRITIQUE_TEXTS } from "../caseTexts";

function setReview(id: string, review: CaseReview | null): void {
  const byCase = { ...useCaseReviewStore.getState().byCase };
  if (review) byCase[id] = review;
  else delete byCase[id];
  useCaseReviewStore.setState({ byCase });
}

/**
 * Critiques the stored case. A case that is gone or not ready gives its
 * refusal as the error; a failed model call "The critique did not run: …".
 */
export async function critiqueCase(id: string): Promise<void> {
  if (useCaseReviewStore.getState().byCase[id]?.running) return;
  setReview(id, { text: "", running: true, error: null });
  const material = await caseMaterial(id, useCurrentProfile.getState().current.profile).catch((e: unknown) =>
    CRITIQUE_TEXTS.failed(errorText(e)),
  );
  if (typeof material === "string") return setReview(id, { text: "", running: false, error: material });
  try {
    const text = await runCritique(currentModelProvider(), material);
    setReview(id, { text, running: false, error: null });
  } catch (e) {
    setReview(id, { text: "", running: false, error: CRITIQUE_TEXTS.failed(errorText(e)) });
  }
}

export const dismissCritique = (id: string): void => setReview(id, null);
