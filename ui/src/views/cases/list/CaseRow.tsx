// One case in the Troubleshoot list: its title and leading hypothesis, and a
// line when it has gone quiet or its fix is due a follow-up. A click makes it
// the active case and opens its tab; "Delete" shows on hover.
import { fixFollowUpDue, staleDays, type CaseSummary } from "../../../assistant/cases";
import { ConfirmButton } from "../../common/ConfirmButton";
import { deleteCase, openCase } from "../caseActions";
import { CaseStateIcon } from "../caseIcons";
import { LIST_TEXTS } from "../caseTexts";

export const UNTITLED = "Untitled case";

export function CaseRow({ summary: c, active, now }: { summary: CaseSummary; active: boolean; now: Date }) {
  const stale = staleDays(c, now);
  const due = fixFollowUpDue(c, now);
  const title = c.title || UNTITLED;
  return (
    <li className={active ? "case-row active" : "case-row"}>
      <button className="case-row-open" aria-current={active ? "true" : undefined} onClick={() => openCase(c.id, title)}>
        <CaseStateIcon open={c.status === "active"} />
        <span className="case-row-text">
          <span className="case-row-title" title={title}>
            {title}
          </span>
          {c.leadingHypothesis && (
            <span className="case-row-hypothesis" title={c.leadingHypothesis}>
              {c.leadingHypothesis}
            </span>
          )}
          {stale !== null && <span className="case-row-note stale">{LIST_TEXTS.stale(stale)}</span>}
          {due && <span className="case-row-note due">{LIST_TEXTS.followUpDue}</span>}
        </span>
      </button>
      <ConfirmButton className="case-row-delete" question={LIST_TEXTS.deleteQuestion(title)} team onConfirm={() => deleteCase(c.id)}>
        {LIST_TEXTS.delete}
      </ConfirmButton>
    </li>
  );
}
