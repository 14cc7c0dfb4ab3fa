// A button that asks before it acts: a modal with "Cancel" and a red confirm
// button. Escape or a click outside cancels, and the focus goes back where it
// was. Marked as affecting the team, it
// says so in a team space, where the change reaches everyone. Told not to ask,
// it acts at once.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";

import { holdFocusPlace } from "../../foundation/shell/popup/focusReturn";
import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { openModalLayer } from "./modalLayers";
import "./confirm.css";

export const TEAM_NOTE = "This removes it for everyone in the team.";

export interface ConfirmButtonProps {
  /** What the button shows. */
  children: ReactNode;
  /** The question the dialog asks. */
  question: string;
  onConfirm: () => void | Promise<void>;
  confirmLabel?: string;
  /** The change reaches everyone in a team space. */
  team?: boolean;
  className?: string;
  title?: string;
  /** The button's name for assistive technology, when its content does not say it. */
  label?: string;
  disabled?: boolean;
  /** Whether to ask at all; false acts at once (a change that reaches nobody else). */
  ask?: boolean;
}

export interface ConfirmDialogProps {
  question: string;
  confirmLabel: string;
  teamNote?: boolean;
  /** The confirm button in red (a removal); a plain question has it in the accent colour. */
  danger?: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}

/** The question itself, for a view that asks in the middle of its own work. */
export function ConfirmDialog({ question, confirmLabel, teamNote = false, danger = true, onCancel, onConfirm }: ConfirmDialogProps) {
  const cancelButton = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    const close = openModalLayer();
    const giveBack = holdFocusPlace();
    cancelButton.current?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      e.stopPropagation();
      e.preventDefault();
      onCancel();
    };
    window.addEventListener("keydown", onKey, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      close();
      giveBack();
    };
  }, [onCancel]);
  return createPortal(
    <div className="confirm-backdrop" onMouseDown={(e) => e.target === e.currentTarget && onCancel()}>
      <div className="confirm-dialog" role="alertdialog" aria-modal="true" aria-label={question}>
        <p className="confirm-question">{question}</p>
        {teamNote && <p className="confirm-team-note">{TEAM_NOTE}</p>}
        <div className="confirm-actions">
          <button className="button" ref={cancelButton} onClick={onCancel}>
            Cancel
          </button>
          <button className={danger ? "button danger" : "button primary"} onClick={onConfirm}>
            {confirmLabel}
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}

export function ConfirmButton({
  children,
  question,
  onConfirm,
  confirmLabel = "Delete",
  team = false,
  className,
  title,
  label,
  disabled,
  ask = true,
}: ConfirmButtonProps) {
  const [asking, setAsking] = useState(false);
  const inTeamSpace = useSpaceStore((s) => s.spaceKind === "team");
  const cancel = useRef(() => setAsking(false)).current;
  return (
    <>
      <button className={className ?? "button"} title={title} aria-label={label} disabled={disabled} onClick={() => (ask ? setAsking(true) : void onConfirm())}>
        {children}
      </button>
      {asking && (
        <ConfirmDialog
          question={question}
          confirmLabel={confirmLabel}
          teamNote={team && inTeamSpace}
          onCancel={cancel}
          onConfirm={() => {
            setAsking(false);
            void onConfirm();
          }}
        />
      )}
    </>
  );
}
