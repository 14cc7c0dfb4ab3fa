// The conclusion: written as the case progresses, edited in place.
import { setConclusion } from "../../../assistant/cases";
import { labelOf } from "../../../workflow/profile";
import { InlineEdit } from "../../common/InlineEdit";
import { SECTION_TEXTS } from "../caseTexts";
import { useCaseEdit } from "../tab/editGuard";
import { CaseSection } from "./parts";
import type { SectionProps } from "./sectionProps";

export function ConclusionSection({ c, profile }: Omit<SectionProps, "people">) {
  const { edit } = useCaseEdit();
  const label = labelOf(profile, "conclusion");
  return (
    <CaseSection heading={label}>
      <InlineEdit multiline label={label} value={c.conclusion} onSave={(text) => edit(() => setConclusion(c.id, text))}>
        {c.conclusion.trim() !== "" ? c.conclusion : <span className="case-empty">{SECTION_TEXTS.noConclusion}</span>}
      </InlineEdit>
    </CaseSection>
  );
}
