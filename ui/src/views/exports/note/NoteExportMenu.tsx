// "Export" on a note: PDF, HTML or plain text. The menu closes on a choice,
// on Escape and on a press outside it; while an export runs the button waits.
import { useEffect, useRef, useState } from "react";

import { EXPORT_TEXTS as T } from "../exportTexts";
import { exportNote, type NoteExportKind, type NoteToExport } from "./exportNote";

const CHOICES: { kind: NoteExportKind; label: string }[] = [
  { kind: "pdf", label: T.pdf },
  { kind: "html", label: T.html },
  { kind: "txt", label: T.plainText },
];

export interface NoteExportMenuProps extends NoteToExport {
  className?: string;
}

export function NoteExportMenu({ className, ...note }: NoteExportMenuProps) {
  const [open, setOpen] = useState(false);
  const [busy, setBusy] = useState(false);
  const holder = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (!open) return;
    holder.current?.querySelector<HTMLButtonElement>("[role=menuitem]")?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      setOpen(false);
      button.current?.focus();
    };
    const onDown = (e: MouseEvent) => {
      if (!holder.current?.contains(e.target as Node)) setOpen(false);
    };
    window.addEventListener("keydown", onKey);
    window.addEventListener("mousedown", onDown);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("mousedown", onDown);
    };
  }, [open]);

  const choose = async (kind: NoteExportKind) => {
    setOpen(false);
    setBusy(true);
    try {
      await exportNote(kind, note);
    } finally {
      setBusy(false);
    }
  };

  const onMenuKey = (e: React.KeyboardEvent) => {
    if (e.key !== "ArrowDown" && e.key !== "ArrowUp") return;
    e.preventDefault();
    const items = [...(holder.current?.querySelectorAll<HTMLButtonElement>("[role=menuitem]") ?? [])];
    const at = items.indexOf(document.activeElement as HTMLButtonElement);
    const next = (at + (e.key === "ArrowDown" ? 1 : items.length - 1)) % items.length;
    items[next]?.focus();
  };

  return (
    <div className="note-export" ref={holder}>
      <button
        ref={button}
        className={className ?? "button"}
        title={T.noteMenuTip}
        aria-haspopup="menu"
        aria-expanded={open}
        disabled={busy}
        onClick={() => setOpen((o) => !o)}
      >
        {busy ? T.exporting : T.noteMenuButton}
      </button>
      {open && (
        <div className="note-export-menu" role="menu" aria-label={T.noteMenuTip} onKeyDown={onMenuKey}>
          {CHOICES.map((c) => (
            <button key={c.kind} role="menuitem" className="note-export-item" onClick={() => void choose(c.kind)}>
              {c.label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
