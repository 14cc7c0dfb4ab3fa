// The case tab's first line: open or closed, the title (edited in place),
// and "Ask a colleague", "Critique" and "Resolve" or "Reopen".
import { reopenInvestigation, updateInvestigationTitle, type Investigation } from "../../../assistant/cases";
import { useCaseReviewStore } from "../../../foundation/stores/caseReviewStore";
import { InlineEdit } from "../../common/InlineEdit";
import { CaseStateIcon } from "../caseIcons";
import { VIEW_TEXTS } from "../caseTexts";
import { UNTITLED } from "../list/CaseRow";
import { critiqueCase } from "./critique";
import { useCaseEdit } from "./editGuard";
import { ResolveMenu } from "./ResolveMenu";

export interface TitleLineProps {
  c: Investigation;
  resolving: boolean;
  setResolving: (open: boolean) => void;
  /** Opens the hand-over of a stuck case; absent without the hand-over dialog. */
  onAskColleague: (() => void) | null;
}

export function CaseTitleLine({ c, resolving, setResolving, onAskColleague }: TitleLineProps) {
  const { edit } = useCaseEdit();
  const running = useCaseReviewStore((s) => s.byCase[c.id]?.running ?? false);
  const open = c.status === "active";
  return (
    <div className="case-title-line">
      <CaseStateIcon open={open} size={18} />
      <InlineEdit
        className="case-title"
        label={VIEW_TEXTS.editTitle}
        value={c.title}
        maxLength={200}
        onSave={(title) => edit(() => updateInvestigationTitle(c.id, title))}
      >
        <h1 className="view-title" title={c.title || UNTITLED}>
          {c.title || UNTITLED}
        </h1>
      </InlineEdit>
      <div className="case-actions">
        {open && onAskColleague && (
          <button className="case-button" title={VIEW_TEXTS.askColleagueTip} onClick={onAskColleague}>
            {VIEW_TEXTS.askColleague}
          </button>
        )}
        <button className="case-button" title={VIEW_TEXTS.critiqueTip} disabled={running} onClick={() => void critiqueCase(c.id)}>
          {running ? VIEW_TEXTS.critiquing : VIEW_TEXTS.critique}
        </button>
        {open ? (
          <div className="case-resolve">
            <button
              className="case-button primary case-resolve-button"
              aria-haspopup="menu"
              aria-expanded={resolving}
              onClick={() => setResolving(!resolving)}
            >
              {VIEW_TEXTS.resolve}
            </button>
            {resolving && <ResolveMenu c={c} onClose={() => setResolving(false)} />}
          </div>
        ) : (
          <button className="case-button" onClick={() => void edit(() => reopenInvestigation(c.id))}>
            {VIEW_TEXTS.reopen}
          </button>
        )}
      </div>
    </div>
  );
}
