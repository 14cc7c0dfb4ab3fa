// The case header: what the case is about, in one line, and a form that
// saves only the fields the user changed. A refusal stays in the form, in
// red; a note about the save (how a machine name was read) is a toast.
import { useState, type FormEvent } from "react";
import { toast } from "sonner";

import {
  caseChanged,
  HEADER_FIELDS,
  HEADER_LABELS,
  patchHeader,
  RESOLUTION_CLASSES,
  type CaseHeader,
  type HeaderField,
  type Investigation,
} from "../../../assistant/cases";
import { errorText } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { HEADER_TEXTS, VIEW_TEXTS, withBlanks } from "../caseTexts";

export const HEADER_VALUE_MAX = 120;

const shownValue = (field: HeaderField, value: string): string => (field === "resolution_class" ? withBlanks(value) : value);

/** The set fields as "{label}: {value}" joined by " · ", and the fix-held answer; "" without any. */
export function headerLine(header: CaseHeader): string {
  const parts = HEADER_FIELDS.filter((f) => header[f]).map((f) => `${HEADER_LABELS[f]}: ${shownValue(f, header[f]!)}`);
  const line = parts.join(" · ");
  if (!header.fix_held) return line;
  const held = HEADER_TEXTS.fixHeld(header.fix_held);
  return line === "" ? held.slice(" · ".length) : line + held;
}

type Values = Record<HeaderField, string>;
const valuesOf = (header: CaseHeader): Values =>
  Object.fromEntries(HEADER_FIELDS.map((f) => [f, header[f] ?? ""])) as Values;

/** The fields whose trimmed value differs from the stored one. */
export function changedFields(stored: CaseHeader, values: Values): Partial<Values> {
  const changed: Partial<Values> = {};
  for (const f of HEADER_FIELDS) {
    const next = values[f].trim();
    if (next !== (stored[f] ?? "").trim()) changed[f] = next;
  }
  return changed;
}

function HeaderForm({ c, onDone }: { c: Investigation; onDone: () => void }) {
  const space = useSpaceStore((s) => s.orgId);
  const [stored] = useState(c.header);
  const [values, setValues] = useState(() => valuesOf(c.header));
  const [refusal, setRefusal] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const set = (field: HeaderField, value: string) => setValues((v) => ({ ...v, [field]: value }));

  const save = async (e: FormEvent) => {
    e.preventDefault();
    if (saving) return;
    const changed = changedFields(stored, values);
    if (Object.keys(changed).length === 0) return onDone();
    setSaving(true);
    try {
      const answer = await patchHeader(c.id, space, changed);
      if ("error" in answer) {
        setRefusal(answer.error);
        return;
      }
      onDone();
      if (answer.note) toast(answer.note);
    } catch (err) {
      setRefusal(VIEW_TEXTS.editFailed(errorText(err)));
    } finally {
      setSaving(false);
      caseChanged();
    }
  };

  return (
    <form className="case-header-form" onSubmit={save} onKeyDown={(e) => e.key === "Escape" && onDone()}>
      <div className="case-header-fields">
        {HEADER_FIELDS.map((f) => (
          <label key={f} className="case-header-field">
            <span>{HEADER_LABELS[f]}</span>
            {f === "resolution_class" ? (
              <select value={values[f]} onChange={(e) => set(f, e.target.value)}>
                <option value="">{HEADER_TEXTS.notSet}</option>
                {/* A stored class this version does not know stays choosable, so opening the form changes nothing. */}
                {values[f] !== "" && !(RESOLUTION_CLASSES as readonly string[]).includes(values[f]) && (
                  <option value={values[f]}>{withBlanks(values[f])}</option>
                )}
                {RESOLUTION_CLASSES.map((r) => (
                  <option key={r} value={r}>
                    {withBlanks(r)}
                  </option>
                ))}
              </select>
            ) : (
              <input value={values[f]} maxLength={HEADER_VALUE_MAX} onChange={(e) => set(f, e.target.value)} />
            )}
          </label>
        ))}
      </div>
      {refusal && (
        <p className="case-header-refusal failed" role="alert">
          {refusal}
        </p>
      )}
      <div className="case-form-actions">
        <button type="button" className="case-button" onClick={onDone}>
          {HEADER_TEXTS.cancel}
        </button>
        <button type="submit" className="case-button primary" disabled={saving}>
          {saving ? HEADER_TEXTS.saving : HEADER_TEXTS.save}
        </button>
      </div>
    </form>
  );
}

export function CaseHeaderEditor({ c }: { c: Investigation }) {
  const [editing, setEditing] = useState(false);
  const line = headerLine(c.header);
  return (
    <section className="case-header" aria-label="Case header">
      {editing ? (
        <HeaderForm c={c} onDone={() => setEditing(false)} />
      ) : (
        <div className="case-header-line">
          <p className={line ? "case-header-text" : "case-header-text muted"}>{line || HEADER_TEXTS.none}</p>
          <button className="case-link-button" onClick={() => setEditing(true)}>
            {HEADER_TEXTS.edit}
          </button>
        </div>
      )}
    </section>
  );
}
