// The building blocks every settings page is made of: a page head, a section
// with its title and hint, a labelled row, and a switch.
import type { ReactNode } from "react";

export function PageHead({ title, hint }: { title: string; hint: string }) {
  return (
    <header className="settings-page-head">
      <h2>{title}</h2>
      <p className="muted">{hint}</p>
    </header>
  );
}

export function Section({ title, hint, children }: { title: string; hint?: string; children: ReactNode }) {
  return (
    <section className="settings-section" aria-label={title}>
      <h3>{title}</h3>
      {hint && <p className="settings-hint muted">{hint}</p>}
      <div className="settings-section-body">{children}</div>
    </section>
  );
}

export function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="settings-row">
      <span className="settings-row-label">{label}</span>
      <div className="settings-row-value">{children}</div>
    </div>
  );
}

export function Switch({
  label,
  description,
  checked,
  onChange,
  disabled = false,
}: {
  label: string;
  description: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
  disabled?: boolean;
}) {
  return (
    <label className={disabled ? "settings-switch disabled" : "settings-switch"}>
      <input type="checkbox" role="switch" checked={checked} disabled={disabled} onChange={(e) => onChange(e.target.checked)} />
      <span className="settings-switch-track" aria-hidden="true" />
      <span className="settings-switch-text">
        <span className="settings-switch-label">{label}</span>
        <span className="muted">{description}</span>
      </span>
    </label>
  );
}
