// The one-field form that names a team space, new or renamed. The name rule
// itself is applied when the form is sent; the field only keeps to 60
// characters (code points: an emoji counts once).
import { useEffect, useRef, useState, type FormEvent } from "react";

import { SPACE_NAME_MAX } from "../names/normalizeSpaceName";
import { MENU_TEXTS } from "../spaceTexts";

export interface SpaceNameFormProps {
  label: string;
  submit: string;
  initial?: string;
  placeholder?: string;
  hint?: string;
  /** The caller tells a failure and closes the form when it is done. */
  onSubmit: (name: string) => Promise<void>;
  onBack: () => void;
}

export function SpaceNameForm({ label, submit, initial = "", placeholder, hint, onSubmit, onBack }: SpaceNameFormProps) {
  const [name, setName] = useState(initial);
  const [busy, setBusy] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, []);
  const send = async (e: FormEvent) => {
    e.preventDefault();
    if (busy) return;
    setBusy(true);
    try {
      await onSubmit(name);
    } finally {
      setBusy(false);
    }
  };
  return (
    <form className="space-form" onSubmit={(e) => void send(e)} aria-label={label}>
      <label className="space-form-label" htmlFor="space-name-field">
        {label}
      </label>
      <input
        id="space-name-field"
        ref={field}
        className="space-form-field"
        value={name}
        placeholder={placeholder}
        autoComplete="off"
        spellCheck={false}
        onChange={(e) => setName(Array.from(e.target.value).slice(0, SPACE_NAME_MAX).join(""))}
      />
      {hint && <p className="space-form-hint muted">{hint}</p>}
      <div className="space-form-actions">
        <button type="button" className="button" onClick={onBack}>
          {MENU_TEXTS.cancel}
        </button>
        <button type="submit" className="button primary" disabled={busy || name.trim() === ""}>
          {submit}
        </button>
      </div>
    </form>
  );
}
