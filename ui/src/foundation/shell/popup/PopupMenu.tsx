// A menu of the program drawn over the frame: the right-click menus of the
// views and the list of open tabs. It opens at a point or under a button,
// whole inside the window; the first (or the current) entry takes the focus
// once it shows, the arrow keys move round its ends, Escape (wherever the
// focus is, however the menu was opened), a press outside or a resize close
// it, and the focus goes back where it was (to the button that opened it when
// a press left it nowhere).
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { createPortal } from "react-dom";

import { holdFocusPlace } from "./focusReturn";
import { popupPlace, type PopupAnchor } from "./popupPlace";
import "./popup.css";

export interface PopupItem {
  key: string;
  label: string;
  /** Drawn before the label. */
  icon?: ReactNode;
  /** The whole text when the label is cut, or what the entry does. */
  title?: string;
  danger?: boolean;
  /** The entry of what is shown now (the active tab). */
  current?: boolean;
  disabled?: boolean;
  onSelect: () => void;
  /** A second button at the row's end (closing a tab from the list). */
  aside?: { label: string; icon: ReactNode; onSelect: () => void };
}

export interface PopupMenuProps {
  /** The menu's name for assistive technology. */
  label: string;
  items: readonly PopupItem[];
  at: PopupAnchor;
  onClose: () => void;
  className?: string;
  /** The button that opened the menu: a press on it is its own (it closes the menu itself). */
  opener?: HTMLElement | null;
}

const itemsOf = (menu: HTMLElement | null) => [...(menu?.querySelectorAll<HTMLButtonElement>("button[role=menuitem]:not(:disabled)") ?? [])];

export function PopupMenu({ label, items, at, onClose, className, opener }: PopupMenuProps) {
  const menu = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  const close = useRef(onClose);
  close.current = onClose;
  const from = useRef(opener);
  from.current = opener;
  const anchor = JSON.stringify(at);

  useLayoutEffect(() => {
    const el = menu.current;
    if (!el) return;
    const next = popupPlace(JSON.parse(anchor) as PopupAnchor, { width: el.offsetWidth, height: el.offsetHeight }, { width: window.innerWidth, height: window.innerHeight });
    setPlace((now) => (now && now.left === next.left && now.top === next.top ? now : next));
  }, [anchor, items.length]);

  useEffect(() => {
    const giveBack = holdFocusPlace(from.current);
    const outside = (e: Event) => {
      const target = e.target as Node;
      if (!menu.current?.contains(target) && !from.current?.contains(target)) close.current();
    };
    const shut = () => close.current();
    // Before anything else hears it: the menu over the page is what Escape closes.
    const escape = (e: globalThis.KeyboardEvent) => {
      if (e.key !== "Escape" || e.defaultPrevented) return;
      e.preventDefault();
      e.stopPropagation();
      close.current();
    };
    window.addEventListener("pointerdown", outside, true);
    window.addEventListener("contextmenu", outside, true);
    window.addEventListener("resize", shut);
    window.addEventListener("keydown", escape, true);
    return () => {
      window.removeEventListener("pointerdown", outside, true);
      window.removeEventListener("contextmenu", outside, true);
      window.removeEventListener("resize", shut);
      window.removeEventListener("keydown", escape, true);
      // Back to where the focus was, unless the choice moved it on (a field it opened).
      giveBack(menu.current);
    };
  }, []);

  // The entry takes the focus once the menu is placed: a hidden one cannot take it.
  const focusedOnce = useRef(false);
  useEffect(() => {
    if (!place || focusedOnce.current) return;
    focusedOnce.current = true;
    const entries = itemsOf(menu.current);
    (entries.find((b) => b.dataset.current === "true") ?? entries[0])?.focus();
  }, [place]);

  const onKey = (e: KeyboardEvent) => {
    e.stopPropagation();
    if (e.key === "Tab") {
      e.preventDefault();
      e.stopPropagation();
      onClose();
      return;
    }
    const moves: Record<string, number> = { ArrowDown: 1, ArrowUp: -1 };
    const entries = itemsOf(menu.current);
    if (entries.length === 0) return;
    const at = entries.indexOf(document.activeElement as HTMLButtonElement);
    let next: number | null = null;
    if (e.key in moves) next = (Math.max(at, e.key === "ArrowUp" ? 0 : -1) + moves[e.key] + entries.length) % entries.length;
    else if (e.key === "Home") next = 0;
    else if (e.key === "End") next = entries.length - 1;
    if (next === null) return;
    e.preventDefault();
    entries[next].focus();
  };

  // The choice first: one that asks a question next may keep its owner from closing.
  const choose = (act: () => void) => {
    act();
    onClose();
  };

  return createPortal(
    <div
      ref={menu}
      className={className ? `popup-menu ${className}` : "popup-menu"}
      role="menu"
      aria-label={label}
      onKeyDown={onKey}
      // Drawn elsewhere, but inside its owner for React: its presses are not the owner's.
      onContextMenu={(e) => {
        e.preventDefault();
        e.stopPropagation();
      }}
      onPointerDown={(e) => e.stopPropagation()}
      onClick={(e) => e.stopPropagation()}
      style={place ? { left: place.left, top: place.top } : { left: 0, top: 0, visibility: "hidden" }}
    >
      {items.map((item) => (
        <div key={item.key} className={["popup-row", item.current && "current", item.danger && "danger"].filter(Boolean).join(" ")}>
          <button
            type="button"
            role="menuitem"
            className="popup-item"
            title={item.title}
            disabled={item.disabled}
            data-current={item.current ? "true" : undefined}
            onClick={() => choose(item.onSelect)}
          >
            {item.icon && <span className="popup-icon">{item.icon}</span>}
            <span className="popup-label">{item.label}</span>
          </button>
          {item.aside && (
            <button
              type="button"
              className="popup-aside"
              title={item.aside.label}
              aria-label={item.aside.label}
              // Closing a tab keeps the list open on the others.
              onClick={item.aside.onSelect}
            >
              {item.aside.icon}
            </button>
          )}
        </div>
      ))}
    </div>,
    document.body,
  );
}
