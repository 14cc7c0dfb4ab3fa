// The editor of one profile: its name and reach, the case's sections, what
// Zelt records, the report layout and, for a shared profile, the reading guide.
import type { ReactNode } from "react";

import type { ProfileDraft } from "../../workflow/draft";
import type { ProfileScope } from "../../workflow/profile";
import { Section } from "../settings/parts";
import { FieldsEditor } from "./FieldsEditor";
import { GuideEditor } from "./GuideEditor";
import { ReportEditor } from "./ReportEditor";
import { SectionsEditor } from "./SectionsEditor";
import { whomOf } from "./workflowTexts";

const NAME_HINT = "How you will tell this way of working apart from others, e.g. Field service, Fab process, Customer escalation.";
const FINDING_HINT = "A finding always has the fact and its source. Add anything else your company needs on every finding, like a lot number.";
const STEP_HINT = "A step always has the action and which hypothesis it tests. Add anything else, like who owns it.";

export interface ProfileEditorProps {
  draft: ProfileDraft;
  teamSpace: boolean;
  busy: boolean;
  message: ReactNode;
  onChange: (draft: ProfileDraft) => void;
  onCancel: () => void;
  onSave: (use: boolean) => void;
}

export function ProfileEditor({ draft, teamSpace, busy, message, onChange, onCancel, onSave }: ProfileEditorProps) {
  const scopes: readonly [ProfileScope, string][] = [
    ["org", whomOf(teamSpace)],
    ["user", "only me"],
  ];
  return (
    <div className="workflow-editor" role="form" aria-label="Workflow editor">
      <Section title="Workflow name" hint={NAME_HINT}>
        <input
          className="workflow-input workflow-name"
          aria-label="Workflow name"
          placeholder="e.g. Field service"
          value={draft.name}
          onChange={(e) => onChange({ ...draft, name: e.target.value })}
        />
        <div className="workflow-applies" role="radiogroup" aria-label="Applies to">
          <span className="muted">Applies to:</span>
          {scopes.map(([scope, text]) => (
            <label key={scope} className="workflow-choice">
              <input
                type="radio"
                name="workflow-scope"
                checked={draft.scope === scope}
                // A stored profile keeps its reach: saving changes only its name and content.
                disabled={draft.id !== null}
                onChange={() => onChange({ ...draft, scope })}
              />
              <span>{text}</span>
            </label>
          ))}
        </div>
      </Section>
      <SectionsEditor draft={draft} onChange={onChange} />
      <Section title="What Zelt records with each finding" hint={FINDING_HINT}>
        <FieldsEditor
          fields={draft.findingFields}
          example="Lot number"
          label="Recorded with each finding"
          onChange={(findingFields) => onChange({ ...draft, findingFields })}
        />
      </Section>
      <Section title="What Zelt records with each diagnostic step" hint={STEP_HINT}>
        <FieldsEditor
          fields={draft.stepFields}
          example="Owner"
          label="Recorded with each diagnostic step"
          onChange={(stepFields) => onChange({ ...draft, stepFields })}
        />
      </Section>
      <ReportEditor draft={draft} onChange={onChange} />
      {draft.scope === "org" && <GuideEditor draft={draft} onChange={onChange} />}
      <div className="workflow-editor-end">
        {message}
        <div className="workflow-editor-buttons">
          <button className="button" onClick={onCancel}>
            Cancel
          </button>
          <button className="button" disabled={busy} onClick={() => onSave(false)}>
            Save
          </button>
          <button className="button primary" disabled={busy} onClick={() => onSave(true)}>
            Save and use
          </button>
        </div>
      </div>
    </div>
  );
}
