// An open case that has not changed for 14 days or more: close it, carry it
// forward, record what it learned, or bring in a colleague.
import { touchInvestigation } from "../../../assistant/cases";
import { STALE_TEXTS, VIEW_TEXTS } from "../caseTexts";
import { askInChat } from "./chatHandoff";
import { useCaseEdit } from "./editGuard";

export interface StalePromptProps {
  caseId: string;
  days: number;
  onClose: () => void;
  onAskColleague: (() => void) | null;
}

export function StalePrompt({ caseId, days, onClose, onAskColleague }: StalePromptProps) {
  const { edit } = useCaseEdit();
  return (
    <div className="case-banner stale" role="group" aria-label={STALE_TEXTS.prompt(days)}>
      <span>{STALE_TEXTS.prompt(days)}</span>
      <span className="case-banner-actions">
        <button className="case-button" onClick={onClose}>
          {STALE_TEXTS.close}
        </button>
        <button className="case-button" onClick={() => void edit(() => touchInvestigation(caseId))}>
          {STALE_TEXTS.carry}
        </button>
        <button className="case-button" onClick={() => askInChat(STALE_TEXTS.recordChatText)}>
          {STALE_TEXTS.record}
        </button>
        {onAskColleague && (
          <button className="case-button" onClick={onAskColleague}>
            {VIEW_TEXTS.askColleague}
          </button>
        )}
      </span>
    </div>
  );
}
