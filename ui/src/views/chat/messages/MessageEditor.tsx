// An earlier message edited in place: saving replaces it and everything after
// it, and runs the conversation again from there. Ctrl+Enter saves (Cmd+Enter
// on a Mac keyboard), Escape cancels.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";

import { CANCEL, EDIT_REPLACES, SAVE_AND_RERUN } from "../chatTexts";

export interface MessageEditorProps {
  text: string;
  onSave: (text: string) => void;
  onCancel: () => void;
}

export function MessageEditor({ text, onSave, onCancel }: MessageEditorProps) {
  const [draft, setDraft] = useState(text);
  const field = useRef<HTMLTextAreaElement>(null);
  const savable = draft.trim() !== "" && draft !== text;

  useEffect(() => {
    const el = field.current;
    if (!el) return;
    el.focus();
    el.setSelectionRange(el.value.length, el.value.length);
  }, []);

  const save = () => {
    if (savable) onSave(draft);
  };
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      onCancel();
    } else if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) {
      e.preventDefault();
      save();
    }
  };

  return (
    <div className="chat-editor">
      <textarea
        ref={field}
        className="chat-editor-field"
        aria-label="Edited message"
        rows={Math.min(10, Math.max(3, draft.split("\n").length))}
        value={draft}
        onChange={(e) => setDraft(e.target.value)}
        onKeyDown={onKeyDown}
      />
      <div className="chat-editor-foot">
        <span className="chat-editor-note">{EDIT_REPLACES}</span>
        <button type="button" className="chat-button" onClick={onCancel}>
          {CANCEL}
        </button>
        <button type="button" className="chat-button primary" disabled={!savable} onClick={save} title="Ctrl+Enter">
          {SAVE_AND_RERUN}
        </button>
      </div>
    </div>
  );
}
