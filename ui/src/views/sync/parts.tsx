// Small pieces the sync views share: a section with its heading, the red line
// of a failure, a copy button that says when it copied, and a labelled field.
import { useEffect, useId, useState, type InputHTMLAttributes, type ReactNode } from "react";

export function PanelSection({ title, children, className }: { title?: string; children: ReactNode; className?: string }) {
  return (
    <section className={className ? `sync-section ${className}` : "sync-section"} aria-label={title}>
      {title && <h3>{title}</h3>}
      {children}
    </section>
  );
}

export function ErrorLine({ text }: { text: string | null | undefined }) {
  if (!text) return null;
  return (
    <p className="sync-error" role="alert">
      {text}
    </p>
  );
}

const COPIED_FOR_MS = 1600;

export interface CopyButtonProps {
  text: string;
  label?: string;
  className?: string;
  /** After each copy that went through. */
  onCopied?: () => void;
}

export function CopyButton({ text, label = "Copy", className = "button", onCopied }: CopyButtonProps) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const t = setTimeout(() => setCopied(false), COPIED_FOR_MS);
    return () => clearTimeout(t);
  }, [copied]);
  return (
    <button
      className={className}
      onClick={() =>
        navigator.clipboard?.writeText(text).then(
          () => {
            setCopied(true);
            onCopied?.();
          },
          () => {},
        )
      }
    >
      {copied ? "Copied" : label}
    </button>
  );
}

export interface FieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "onChange"> {
  label: string;
  hint?: ReactNode;
  value: string;
  onChange: (value: string) => void;
}

export function Field({ label, hint, value, onChange, ...input }: FieldProps) {
  const id = useId();
  return (
    <div className="sync-field">
      <label htmlFor={id}>{label}</label>
      <input id={id} value={value} spellCheck={false} {...input} onChange={(e) => onChange(e.target.value)} />
      {hint && <span className="sync-hint">{hint}</span>}
    </div>
  );
}

/** A secret's field: never filled in by the browser, never shown. */
export function SecretField(props: Omit<FieldProps, "type" | "autoComplete">) {
  return <Field {...props} type="password" autoComplete="off" />;
}
