// The case's critique once it ran: the text as rendered markdown, a way to
// hand it to the chat, and "Dismiss"; or why it did not run.
import { useCaseReviewStore } from "../../../foundation/stores/caseReviewStore";
import { MarkdownContent } from "../../../markdown";
import { CRITIQUE_TEXTS, VIEW_TEXTS } from "../caseTexts";
import { askInChat } from "./chatHandoff";
import { dismissCritique } from "./critique";

export function CritiquePanel({ caseId }: { caseId: string }) {
  const review = useCaseReviewStore((s) => s.byCase[caseId]);
  if (!review || review.running) return null;
  if (review.error)
    return (
      <div className="case-banner failed" role="alert">
        <span>{review.error}</span>
        <button className="case-link-button" onClick={() => dismissCritique(caseId)}>
          {VIEW_TEXTS.dismiss}
        </button>
      </div>
    );
  return (
    <section className="case-critique" aria-label={CRITIQUE_TEXTS.heading}>
      <h2 className="case-section-heading">{CRITIQUE_TEXTS.heading}</h2>
      <MarkdownContent className="case-critique-text" content={review.text} />
      <div className="case-form-actions start">
        <button className="case-button primary" onClick={() => askInChat(CRITIQUE_TEXTS.chatText(review.text))}>
          {CRITIQUE_TEXTS.address}
        </button>
        <button className="case-button" onClick={() => dismissCritique(caseId)}>
          {VIEW_TEXTS.dismiss}
        </button>
      </div>
    </section>
  );
}
