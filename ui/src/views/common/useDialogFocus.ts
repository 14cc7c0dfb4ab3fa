// Keeps the keyboard inside a modal dialog: focus moves into it on opening,
// Tab and Shift+Tab cycle through its controls, and on closing the focus goes
// back where it was before.
import { useEffect, type RefObject } from "react";

const FOCUSABLE = 'button:not([disabled]), [href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export function useDialogFocus(dialog: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const box = dialog.current;
    const controls = () => (box ? [...box.querySelectorAll<HTMLElement>(FOCUSABLE)] : []);
    (controls()[0] ?? box)?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Tab" || !box) return;
      const all = controls();
      if (all.length === 0) {
        e.preventDefault();
        return;
      }
      const at = all.indexOf(document.activeElement as HTMLElement);
      const next = e.shiftKey ? (at <= 0 ? all.length - 1 : at - 1) : at < 0 || at === all.length - 1 ? 0 : at + 1;
      e.preventDefault();
      all[next].focus();
    };
    box?.addEventListener("keydown", onKey);
    return () => {
      box?.removeEventListener("keydown", onKey);
      if (before?.isConnected) before.focus();
    };
  }, [dialog]);
}
