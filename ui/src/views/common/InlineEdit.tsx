// A value edited where it stands: "Edit" on hover opens a field (a text area
// of 2 to 6 rows for long values) with "Save" and "Cancel". Enter saves
// (Shift+Enter breaks a line in a text area), Escape cancels; an empty or
// unchanged value is not saved. The field stays open while a save fails.
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";

import "./inlineEdit.css";

export const INLINE_EDIT_TEXTS = { edit: "Edit", save: "Save", cancel: "Cancel" };

const LONG_VALUE = 80;
const ROW_CHARACTERS = 70;

export interface InlineEditProps {
  value: string;
  /** Saves the trimmed new value; answers whether it was saved. */
  onSave: (value: string) => Promise<boolean> | boolean;
  /** What shows in the value's place (the value itself when absent). */
  children?: ReactNode;
  /** Several lines: always a text area. */
  multiline?: boolean;
  /** The field's name for assistive technology. */
  label: string;
  className?: string;
  maxLength?: number;
}

/** The rows a text area needs for the text, from 2 to 6. */
export function rowsFor(text: string): number {
  const lines = text.split("\n").reduce((n, line) => n + Math.max(1, Math.ceil(line.length / ROW_CHARACTERS)), 0);
  return Math.min(6, Math.max(2, lines));
}

export function InlineEdit({ value, onSave, children, multiline = false, label, className, maxLength }: InlineEditProps) {
  const [draft, setDraft] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const field = useRef<HTMLInputElement & HTMLTextAreaElement>(null);
  const area = multiline || value.length > LONG_VALUE || value.includes("\n");
  const editing = draft !== null;

  useEffect(() => {
    if (editing) field.current?.focus();
  }, [editing]);

  const cancel = () => setDraft(null);
  const save = async () => {
    if (draft === null || saving) return;
    const next = draft.trim();
    if (next === "" || next === value.trim()) return cancel();
    setSaving(true);
    try {
      if (await onSave(next)) setDraft(null);
    } finally {
      setSaving(false);
    }
  };
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      cancel();
    } else if (e.key === "Enter" && !(area && e.shiftKey)) {
      e.preventDefault();
      void save();
    }
  };

  if (draft === null)
    return (
      <div className={className ? `inline-edit ${className}` : "inline-edit"}>
        <div className="inline-edit-value">{children ?? value}</div>
        <button className="inline-edit-open" aria-label={`${INLINE_EDIT_TEXTS.edit} ${label}`} onClick={() => setDraft(value)}>
          {INLINE_EDIT_TEXTS.edit}
        </button>
      </div>
    );
  return (
    <div className={className ? `inline-edit editing ${className}` : "inline-edit editing"}>
      {area ? (
        <textarea
          ref={field}
          className="inline-edit-field"
          aria-label={label}
          rows={rowsFor(draft)}
          value={draft}
          maxLength={maxLength}
          disabled={saving}
          onChange={(e) => setDraft(e.target.value)}
          onKeyDown={onKeyDown}
        />
      ) : (
        <input
          ref={field}
          className="inline-edit-field"
          aria-label={label}
          value={draft}
          maxLength={maxLength}
          disabled={saving}
          onChange={(e) => setDraft(e.target.value)}
          onKeyDown={onKeyDown}
        />
      )}
      <div className="inline-edit-actions">
        <button className="inline-edit-button primary" disabled={saving} onClick={() => void save()}>
          {INLINE_EDIT_TEXTS.save}
        </button>
        <button className="inline-edit-button" disabled={saving} onClick={cancel}>
          {INLINE_EDIT_TEXTS.cancel}
        </button>
      </div>
    </div>
  );
}
