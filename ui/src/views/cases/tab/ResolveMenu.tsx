// "Resolve": the four outcomes; a confirmed fix on a case with hypotheses
// asks which one proved to be the cause ("Not one of these" records "none").
// Escape or a press outside closes it, and the focus goes back where it was.
import { useEffect, useRef, useState } from "react";

import { holdFocusPlace } from "../../../foundation/shell/popup/focusReturn";
import { setInvestigationOutcome, type Investigation, type Outcome } from "../../../assistant/cases";
import { RESOLVE_TEXTS } from "../caseTexts";
import { useCaseEdit } from "./editGuard";

export function ResolveMenu({ c, onClose }: { c: Investigation; onClose: () => void }) {
  const { edit } = useCaseEdit();
  const [askingCause, setAskingCause] = useState(false);
  const menu = useRef<HTMLDivElement>(null);

  // Closed, the focus goes back where it was.
  useEffect(() => {
    const giveBack = holdFocusPlace();
    return () => giveBack();
  }, []);

  useEffect(() => {
    menu.current?.querySelector("button")?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    const onDown = (e: MouseEvent) => {
      const target = e.target as Node;
      if (!menu.current?.contains(target) && !(target as Element).closest?.(".case-resolve-button")) onClose();
    };
    window.addEventListener("keydown", onKey);
    window.addEventListener("mousedown", onDown);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("mousedown", onDown);
    };
  }, [askingCause, onClose]);

  const resolve = (outcome: Outcome, cause: string | null) => {
    onClose();
    void edit(() => setInvestigationOutcome(c.id, outcome, cause));
  };
  const choose = (outcome: Outcome) => {
    if (outcome === "confirmed" && c.hypotheses.length > 0) setAskingCause(true);
    else resolve(outcome, null);
  };

  return (
    <div className={askingCause ? "case-menu asking" : "case-menu"} role="menu" ref={menu} aria-label={askingCause ? RESOLVE_TEXTS.causeQuestion : "Resolve"}>
      {askingCause ? (
        <>
          <p className="case-menu-question">{RESOLVE_TEXTS.causeQuestion}</p>
          {c.hypotheses.map((h) => (
            <button key={h.id} role="menuitem" className="case-menu-item" title={h.claim} onClick={() => resolve("confirmed", h.id)}>
              {RESOLVE_TEXTS.cause(h.id, h.claim)}
            </button>
          ))}
          <button role="menuitem" className="case-menu-item" onClick={() => resolve("confirmed", "none")}>
            {RESOLVE_TEXTS.noneOfThese}
          </button>
          <div className="case-menu-rule" />
          <button role="menuitem" className="case-menu-item quiet" onClick={() => setAskingCause(false)}>
            {RESOLVE_TEXTS.back}
          </button>
        </>
      ) : (
        RESOLVE_TEXTS.outcomes.map((o) => (
          <button key={o.outcome} role="menuitem" className="case-menu-item" onClick={() => choose(o.outcome)}>
            {o.label}
          </button>
        ))
      )}
    </div>
  );
}
