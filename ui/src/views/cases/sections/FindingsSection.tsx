// The findings, numbered F1, F2 ...: the text (edited in place), its
// citation, its fields and, in a team space, who recorded it.
import { editFinding, type Finding } from "../../../assistant/cases";
import { labelOf } from "../../../workflow/profile";
import { InlineEdit } from "../../common/InlineEdit";
import { SECTION_TEXTS } from "../caseTexts";
import { authorOf, type Author } from "../memberNames";
import { useCaseEdit } from "../tab/editGuard";
import { findingDelete } from "./deleteRules";
import { CaseSection, DeleteButton, EmptyText, FieldChips } from "./parts";
import type { SectionProps } from "./sectionProps";

function authorText(author: Author, myName: string): string | null {
  if (author.kind === "member") return author.name;
  if (author.kind === "own") return myName || null;
  if (author.kind === "former") return SECTION_TEXTS.formerMember;
  return null;
}

const shownOf = (f: Finding, index: number) => ({ uid: f.uid, at: f.at, text: f.text, index });

export function FindingsSection({ c, profile, people }: SectionProps) {
  const { edit } = useCaseEdit();
  const label = labelOf(profile, "findings");
  const myName = people.names?.get(people.me) ?? "";
  return (
    <CaseSection heading={SECTION_TEXTS.count(label, c.findings.length)} className="case-findings-section">
      {c.findings.length === 0 ? (
        <EmptyText>{SECTION_TEXTS.noFindings}</EmptyText>
      ) : (
        <ol className="case-entries">
          {c.findings.map((f, i) => {
            const number = `F${i + 1}`;
            const author = authorOf(f.by, people.me, people.names);
            const ask = findingDelete(people.team, author);
            const by = people.team ? authorText(author, myName) : null;
            return (
              <li key={f.uid ?? f.at ?? i} className="case-entry">
                <span className="case-entry-number">{number}</span>
                <div className="case-entry-body">
                  <InlineEdit multiline label={number} value={f.text} onSave={(text) => edit(() => editFinding(c.id, shownOf(f, i), text))} />
                  <FieldChips fields={f.fields} defs={profile.finding_fields} />
                  <div className="case-entry-meta">
                    {f.citation && <span className="case-citation">{f.citation}</span>}
                    {by && <span className="case-author">{by}</span>}
                    <DeleteButton
                      label={SECTION_TEXTS.deleteFinding}
                      question={ask.question}
                      ask={ask.ask}
                      onDelete={() => void edit(() => editFinding(c.id, shownOf(f, i), null))}
                    />
                  </div>
                </div>
              </li>
            );
          })}
        </ol>
      )}
    </CaseSection>
  );
}
