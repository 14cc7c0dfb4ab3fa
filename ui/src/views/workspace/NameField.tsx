// The field a new entry's name or a new name is typed into. It takes the
// focus; Enter submits the trimmed text (an empty one cancels), Escape
// cancels, and leaving it submits a text that is not empty and differs from
// the starting one, else cancels. Each field submits or cancels only once.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";

export interface NameFieldProps {
  initial?: string;
  hint: string;
  label: string;
  onSubmit: (text: string) => void;
  onCancel: () => void;
}

export function NameField({ initial = "", hint, label, onSubmit, onCancel }: NameFieldProps) {
  const [text, setText] = useState(initial);
  const input = useRef<HTMLInputElement>(null);
  const settled = useRef(false);

  useEffect(() => {
    const field = input.current;
    if (!field) return;
    field.focus();
    // A rename selects the name before its extension, as file managers do.
    const dot = initial.lastIndexOf(".");
    field.setSelectionRange(0, dot > 0 ? dot : initial.length);
  }, [initial]);

  const settle = (submit: boolean) => {
    if (settled.current) return;
    settled.current = true;
    if (submit) onSubmit(text.trim());
    else onCancel();
  };
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === "Enter") {
      e.preventDefault();
      settle(text.trim() !== "");
    } else if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      settle(false);
    }
  };
  return (
    <input
      ref={input}
      className="ws-name-field"
      aria-label={label}
      placeholder={hint}
      title={hint}
      value={text}
      spellCheck={false}
      onChange={(e) => setText(e.target.value)}
      onKeyDown={onKeyDown}
      onBlur={() => settle(text.trim() !== "" && text.trim() !== initial.trim())}
    />
  );
}
