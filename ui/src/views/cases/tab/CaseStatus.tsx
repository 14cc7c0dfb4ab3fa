// Where the case stands: open or resolved with its outcome, who started it
// and when; and for a fix that held, the offer to show a colleague how.
import type { Investigation } from "../../../assistant/cases";
import { formatDate } from "../../../foundation/data";
import { STATUS_TEXTS } from "../caseTexts";

export function CaseStatusLine({ c, starter }: { c: Investigation; starter: string | null }) {
  const date = formatDate(c.createdAt);
  const state = c.status === "active" ? STATUS_TEXTS.open : STATUS_TEXTS.resolved(c.outcome);
  return (
    <p className="case-status">
      <span className={c.status === "active" ? "case-status-state open" : "case-status-state closed"}>{state}</span>
      {STATUS_TEXTS.started}
      {starter && STATUS_TEXTS.by(starter)}
      {date && ` ${date}`}
      {STATUS_TEXTS.chat}
    </p>
  );
}

/** A concluded case whose fix worked, at least in part, and did not fail afterwards. */
export const isSolved = (c: Investigation): boolean =>
  c.status !== "active" && (c.outcome === "confirmed" || c.outcome === "partial") && c.header.fix_held !== "no";

export function SolvedNote({ onShow }: { onShow: () => void }) {
  return (
    <div className="case-banner solved">
      <span>{STATUS_TEXTS.solved}</span>
      <button className="case-button" onClick={onShow}>
        {STATUS_TEXTS.showColleague}
      </button>
    </div>
  );
}
