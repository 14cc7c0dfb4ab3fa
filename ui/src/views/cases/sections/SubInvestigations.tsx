// The case's sub-cases, each opened in its own tab.
import type { CaseSummary } from "../../../assistant/cases";
import { openCase } from "../caseActions";
import { CaseStateIcon } from "../caseIcons";
import { SECTION_TEXTS } from "../caseTexts";
import { UNTITLED } from "../list/CaseRow";
import { CaseSection } from "./parts";

export function SubInvestigations({ children }: { children: readonly CaseSummary[] }) {
  if (children.length === 0) return null;
  return (
    <CaseSection heading={SECTION_TEXTS.subCases(children.length)}>
      <ul className="case-sub-cases">
        {children.map((sub) => (
          <li key={sub.id}>
            <button className="case-sub-case" onClick={() => openCase(sub.id, sub.title || UNTITLED)}>
              <CaseStateIcon open={sub.status === "active"} />
              <span className="case-sub-case-title">{sub.title || UNTITLED}</span>
              {sub.outcome && <span className="muted">({sub.outcome})</span>}
            </button>
          </li>
        ))}
      </ul>
    </CaseSection>
  );
}
