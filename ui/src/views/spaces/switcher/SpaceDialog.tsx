// A question over the space switcher's menu: it takes Escape and the clicks
// outside it, so the menu below stays as it was.
import { useEffect, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";

import { openModalLayer } from "../../common/modalLayers";
import "../../common/confirm.css";

export interface SpaceDialogProps {
  label: string;
  children: ReactNode;
  /** Escape and a click outside; ignored while `busy`. */
  onCancel: () => void;
  busy?: boolean;
  /** Added to the dialog's own class, for a wider or taller one. */
  className?: string;
}

export function SpaceDialog({ label, children, onCancel, busy = false, className }: SpaceDialogProps) {
  const box = useRef<HTMLDivElement>(null);
  const cancel = useRef(onCancel);
  cancel.current = onCancel;
  const blocked = useRef(busy);
  blocked.current = busy;
  useEffect(() => {
    const close = openModalLayer();
    const first = box.current?.querySelector<HTMLElement>("[data-autofocus]") ?? box.current?.querySelector<HTMLElement>("input, button");
    first?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      e.stopPropagation();
      e.preventDefault();
      if (!blocked.current) cancel.current();
    };
    window.addEventListener("keydown", onKey, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      close();
    };
  }, []);
  return createPortal(
    <div
      className="confirm-backdrop space-dialog-backdrop"
      onMouseDown={(e) => e.target === e.currentTarget && !blocked.current && cancel.current()}
    >
      <div className={className ? `confirm-dialog space-dialog ${className}` : "confirm-dialog space-dialog"} role="dialog" aria-modal="true" aria-label={label} ref={box}>
        {children}
      </div>
    </div>,
    document.body,
  );
}
