// The rows of things Zelt records with each finding, step or section entry.
import { emptyField } from "../../workflow/draft";
import type { FieldDef } from "../../workflow/profile";
import { removed, replaced } from "./listEdits";

export function FieldsEditor({
  fields,
  example,
  label,
  onChange,
}: {
  fields: FieldDef[];
  /** The example in an empty name field. */
  example: string;
  /** Names the list for keyboard and screen-reader users. */
  label: string;
  onChange: (fields: FieldDef[]) => void;
}) {
  return (
    <div className="workflow-fields" role="group" aria-label={label}>
      {fields.map((field, i) => (
        <div className="workflow-field-row" key={field.key}>
          <input
            className="workflow-input"
            aria-label={`${label}: name`}
            placeholder={`e.g. ${example}`}
            value={field.label}
            onChange={(e) => onChange(replaced(fields, i, { ...field, label: e.target.value }))}
          />
          <label className="workflow-required">
            <input
              type="checkbox"
              checked={field.required}
              onChange={(e) => onChange(replaced(fields, i, { ...field, required: e.target.checked }))}
            />
            <span>Zelt must ask for this if it does not know it</span>
          </label>
          <button className="button small quiet" onClick={() => onChange(removed(fields, i))}>
            Remove
          </button>
        </div>
      ))}
      <button className="settings-link" onClick={() => onChange([...fields, emptyField()])}>
        Add something to record
      </button>
    </div>
  );
}
