// "Sections of a case": the built-in sections (renamed and moved, never
// removed) and the added ones with their purpose and fields, in case order.
import { emptySection, type ProfileDraft } from "../../workflow/draft";
import { DEFAULT_LABELS, isBuiltInSection, type CustomSection } from "../../workflow/profile";
import { Section } from "../settings/parts";
import { FieldsEditor } from "./FieldsEditor";
import { moved, replaced } from "./listEdits";
import { MoveButtons } from "./MoveButtons";
import { BUILT_IN_DESCRIPTIONS, LOCK_TOOLTIP, upperFirst } from "./workflowTexts";

const SECTIONS_HINT =
  "These are the parts of every case, in this order on the case rail. Zelt's own four can be renamed and moved but not removed, because its reasoning writes into them. Add your own sections for anything your company tracks; each needs a purpose so Zelt knows what belongs there.";

function LockIcon() {
  return (
    <span className="workflow-lock" title={LOCK_TOOLTIP} aria-label={LOCK_TOOLTIP} role="img">
      <svg width="12" height="12" viewBox="0 0 16 16" aria-hidden="true">
        <path
          fill="currentColor"
          d="M8 1a3.5 3.5 0 0 0-3.5 3.5V6H4a1.5 1.5 0 0 0-1.5 1.5v6A1.5 1.5 0 0 0 4 15h8a1.5 1.5 0 0 0 1.5-1.5v-6A1.5 1.5 0 0 0 12 6h-.5V4.5A3.5 3.5 0 0 0 8 1Zm2 5H6V4.5a2 2 0 1 1 4 0V6Z"
        />
      </svg>
    </span>
  );
}

function BuiltInCard({ sectionKey, draft, onChange }: { sectionKey: string; draft: ProfileDraft; onChange: (d: ProfileDraft) => void }) {
  const name = upperFirst(DEFAULT_LABELS[sectionKey] ?? sectionKey);
  return (
    <>
      <div className="workflow-card-head">
        <LockIcon />
        <span className="workflow-card-title">{name}</span>
      </div>
      <p className="workflow-card-text muted">{BUILT_IN_DESCRIPTIONS[sectionKey]}</p>
      <input
        className="workflow-input"
        aria-label={`Rename ${name}`}
        placeholder="Rename (optional)"
        value={draft.labels[sectionKey] ?? ""}
        onChange={(e) => onChange({ ...draft, labels: { ...draft.labels, [sectionKey]: e.target.value } })}
      />
    </>
  );
}

function CustomCard({
  section,
  draft,
  onChange,
}: {
  section: CustomSection;
  draft: ProfileDraft;
  onChange: (d: ProfileDraft) => void;
}) {
  const index = draft.sections.findIndex((s) => s.key === section.key);
  const edit = (next: CustomSection) => onChange({ ...draft, sections: replaced(draft.sections, index, next) });
  const remove = () =>
    onChange({ ...draft, sections: draft.sections.filter((s) => s.key !== section.key), order: draft.order.filter((k) => k !== section.key) });
  return (
    <>
      <div className="workflow-card-head">
        <input
          className="workflow-input workflow-card-name"
          aria-label="Section name"
          placeholder="Section name, e.g. Containment actions"
          value={section.name}
          onChange={(e) => edit({ ...section, name: e.target.value })}
        />
        <button className="button small quiet" onClick={remove}>
          Remove this section
        </button>
      </div>
      <input
        className="workflow-input"
        aria-label="Purpose"
        placeholder="What belongs here, in one line. Zelt reads this to decide, e.g. what was done to protect production while the cause was found"
        value={section.purpose}
        onChange={(e) => edit({ ...section, purpose: e.target.value })}
      />
      <span className="workflow-subhead">Also record with each entry</span>
      <FieldsEditor
        fields={section.fields}
        example="Done by"
        label={`Also record with each ${section.name.trim() || "section"} entry`}
        onChange={(fields) => edit({ ...section, fields })}
      />
    </>
  );
}

export function SectionsEditor({ draft, onChange }: { draft: ProfileDraft; onChange: (d: ProfileDraft) => void }) {
  const add = () => {
    const section = emptySection();
    onChange({ ...draft, sections: [...draft.sections, section], order: [...draft.order, section.key] });
  };
  return (
    <Section title="Sections of a case" hint={SECTIONS_HINT}>
      <ol className="workflow-cards">
        {draft.order.map((key, i) => {
          const custom = draft.sections.find((s) => s.key === key);
          if (!custom && !isBuiltInSection(key)) return null;
          return (
            <li key={key} className={custom ? "workflow-card custom" : "workflow-card"}>
              <div className="workflow-card-body">
                {custom ? <CustomCard section={custom} draft={draft} onChange={onChange} /> : <BuiltInCard sectionKey={key} draft={draft} onChange={onChange} />}
              </div>
              <MoveButtons index={i} count={draft.order.length} onMove={(by) => onChange({ ...draft, order: moved(draft.order, i, by) })} />
            </li>
          );
        })}
      </ol>
      <button className="settings-link" onClick={add}>
        Add a section
      </button>
    </Section>
  );
}
