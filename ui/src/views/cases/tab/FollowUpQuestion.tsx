// Whether a confirmed fix held, asked 30 to 90 days after the conclusion.
import { toast } from "sonner";

import { recordFixHeld, type Investigation } from "../../../assistant/cases";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { formatDate } from "../../../foundation/data";
import { FOLLOW_UP_TEXTS } from "../caseTexts";
import { useCaseEdit } from "./editGuard";

export function FollowUpQuestion({ c }: { c: Investigation }) {
  const { edit } = useCaseEdit();
  const answer = async (held: (typeof FOLLOW_UP_TEXTS.answers)[number]["answer"]) => {
    const user = useSpaceStore.getState().currentUserId || null;
    if ((await edit(() => recordFixHeld(c.id, held, user))) && held === "no") toast(FOLLOW_UP_TEXTS.didNotHold);
  };
  return (
    <div className="case-banner question" role="group" aria-label={FOLLOW_UP_TEXTS.question(formatDate(c.concludedAt) || null)}>
      <span>{FOLLOW_UP_TEXTS.question(formatDate(c.concludedAt) || null)}</span>
      <span className="case-banner-actions">
        {FOLLOW_UP_TEXTS.answers.map((a) => (
          <button key={a.answer} className="case-button" onClick={() => void answer(a.answer)}>
            {a.label}
          </button>
        ))}
      </span>
    </div>
  );
}
