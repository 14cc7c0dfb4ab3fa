// The diagnostic checklist: a tick saves at once; each step with its effort,
// its fields and "Delete step".
import { deleteStep, setStepDone } from "../../../assistant/cases";
import { labelOf } from "../../../workflow/profile";
import { SECTION_TEXTS } from "../caseTexts";
import { useCaseEdit } from "../tab/editGuard";
import { stepDelete } from "./deleteRules";
import { CaseSection, DeleteButton, EmptyText, FieldChips } from "./parts";
import type { SectionProps } from "./sectionProps";

export function StepsSection({ c, profile, people }: SectionProps) {
  const { edit } = useCaseEdit();
  const done = c.steps.filter((s) => s.done).length;
  const ask = stepDelete(people.team);
  return (
    <CaseSection heading={SECTION_TEXTS.steps(labelOf(profile, "diagnostic_steps"), done, c.steps.length)}>
      {c.steps.length === 0 ? (
        <EmptyText>{SECTION_TEXTS.noSteps}</EmptyText>
      ) : (
        <ul className="case-steps">
          {c.steps.map((s, i) => {
            const shown = { index: i, step: s.step };
            return (
              <li key={i} className={s.done ? "case-step done" : "case-step"}>
                <label className="case-step-main">
                  <input type="checkbox" checked={!!s.done} onChange={(e) => void edit(() => setStepDone(c.id, shown, e.target.checked))} />
                  <span className="case-step-text">
                    {s.step}
                    {s.effort && <span className="case-step-effort"> {SECTION_TEXTS.effort(s.effort)}</span>}
                  </span>
                </label>
                <div className="case-step-extra">
                  <FieldChips fields={s.fields} defs={profile.step_fields} />
                  <DeleteButton
                    label={SECTION_TEXTS.deleteStep}
                    question={ask.question}
                    ask={ask.ask}
                    onDelete={() => void edit(() => deleteStep(c.id, shown))}
                  />
                </div>
              </li>
            );
          })}
        </ul>
      )}
    </CaseSection>
  );
}
