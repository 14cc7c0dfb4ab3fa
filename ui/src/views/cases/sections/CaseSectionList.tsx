// A custom section of the workflow, or the stored entries of one it no
// longer has: numbered entries, edited in place, with their fields.
import { editSectionEntry, type SectionEntry } from "../../../assistant/cases";
import type { CustomSection } from "../../../workflow/profile";
import { InlineEdit } from "../../common/InlineEdit";
import { SECTION_TEXTS } from "../caseTexts";
import { useCaseEdit } from "../tab/editGuard";
import { entryDelete } from "./deleteRules";
import { CaseSection, DeleteButton, EmptyText, FieldChips } from "./parts";
import type { SectionProps } from "./sectionProps";

export interface CaseSectionListProps extends Omit<SectionProps, "people"> {
  sectionKey: string;
  /** The workflow's section; null for entries of a section it no longer has. */
  section: CustomSection | null;
}

function emptyText(section: CustomSection | null): string {
  const purpose = section?.purpose.trim() ?? "";
  return purpose ? SECTION_TEXTS.emptySection(purpose) : SECTION_TEXTS.nothingHere;
}

export function CaseSectionList({ c, sectionKey, section }: CaseSectionListProps) {
  const { edit } = useCaseEdit();
  const entries: SectionEntry[] = c.customSections[sectionKey] ?? [];
  const name = section ? section.name.trim() || sectionKey : sectionKey;
  const heading = section ? SECTION_TEXTS.count(name, entries.length) : SECTION_TEXTS.orphan(sectionKey);
  const ask = entryDelete();
  return (
    <CaseSection heading={heading} className={section ? "case-custom" : "case-custom orphan"}>
      {entries.length === 0 ? (
        <EmptyText>{emptyText(section)}</EmptyText>
      ) : (
        <ol className="case-entries">
          {entries.map((e, i) => {
            const shown = { at: e.at, text: e.text, index: i };
            return (
              <li key={e.at ?? i} className="case-entry">
                <span className="case-entry-number">{i + 1}</span>
                <div className="case-entry-body">
                  <InlineEdit
                    multiline
                    label={`${name} ${i + 1}`}
                    value={e.text}
                    onSave={(text) => edit(() => editSectionEntry(c.id, sectionKey, shown, text))}
                  />
                  <FieldChips fields={e.fields} defs={section?.fields ?? []} />
                  <div className="case-entry-meta">
                    <DeleteButton
                      label={SECTION_TEXTS.deleteEntry}
                      question={ask.question}
                      ask={ask.ask}
                      onDelete={() => void edit(() => editSectionEntry(c.id, sectionKey, shown, null))}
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
