// Pieces the case sections share: the section with its heading, the field
// chips of an entry, and the delete button that asks first where it must.
import type { ReactNode } from "react";

import type { FieldValues } from "../../../assistant/cases";
import type { FieldDef } from "../../../workflow/profile";
import { ConfirmButton } from "../../common/ConfirmButton";

export function CaseSection({ heading, children, className }: { heading: string; children: ReactNode; className?: string }) {
  return (
    <section className={className ? `case-section ${className}` : "case-section"} aria-label={heading}>
      <h2 className="case-section-heading">{heading}</h2>
      {children}
    </section>
  );
}

export const EmptyText = ({ children }: { children: ReactNode }) => <p className="case-empty">{children}</p>;

/** The entry's fields as "{name}: {value}" chips, named by the workflow's labels where it has them. */
export function FieldChips({ fields, defs }: { fields?: FieldValues; defs: readonly FieldDef[] }) {
  const entries = Object.entries(fields ?? {});
  if (entries.length === 0) return null;
  const labelOf = (key: string) => defs.find((d) => d.key === key)?.label.trim() || key;
  return (
    <ul className="case-chips" aria-label="Fields">
      {entries.map(([key, value]) => (
        <li key={key} className="case-chip">
          {labelOf(key)}: {String(value)}
        </li>
      ))}
    </ul>
  );
}

export interface DeleteButtonProps {
  label: string;
  question: string;
  /** Whether to ask first; a change only the user is affected by goes at once. */
  ask: boolean;
  onDelete: () => void;
}

export function DeleteButton({ label, question, ask, onDelete }: DeleteButtonProps) {
  return (
    <ConfirmButton className="case-delete" question={question} ask={ask} team onConfirm={onDelete}>
      {label}
    </ConfirmButton>
  );
}
