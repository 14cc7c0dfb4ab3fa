// The small card of a chip, shown while the pointer is over it or it has the
// keyboard's focus. It is drawn over the page, whole inside the window (below
// the chip, or above it when there is no room below), and goes when the
// pointer or the focus leaves, on Escape, when the page scrolls under it, and
// when the chip's target was opened, until the pointer or the focus comes back.
import { useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from "react";
import { createPortal } from "react-dom";

import { popupPlace } from "../../foundation/shell/popup/popupPlace";

export interface HoverTipState {
  shown: boolean;
  /** The pointer or the focus came to the chip. */
  show: () => void;
  /** The pointer or the focus left it. */
  hide: () => void;
  /** The chip's target was opened: the card goes until the pointer or the focus leaves and comes back. */
  done: () => void;
}

export function useHoverTip(): HoverTipState {
  const [shown, setShown] = useState(false);
  const held = useRef(false);
  // Heard from the moment the card is in the page, not after the next paint, so
  // an Escape pressed as soon as it shows is not missed.
  useLayoutEffect(() => {
    if (!shown) return;
    const key = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      held.current = true;
      setShown(false);
    };
    const scrolled = () => setShown(false);
    window.addEventListener("keydown", key, true);
    window.addEventListener("scroll", scrolled, true);
    return () => {
      window.removeEventListener("keydown", key, true);
      window.removeEventListener("scroll", scrolled, true);
    };
  }, [shown]);
  return {
    shown,
    show: () => !held.current && setShown(true),
    hide: () => {
      held.current = false;
      setShown(false);
    },
    done: () => {
      held.current = true;
      setShown(false);
    },
  };
}

export function HoverTip({ open, anchor, children }: { open: boolean; anchor: RefObject<HTMLElement | null>; children: ReactNode }) {
  const tip = useRef<HTMLSpanElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);

  // Placed again whenever what it says changes its size.
  useLayoutEffect(() => {
    const at = anchor.current;
    const card = tip.current;
    if (!open || !at || !card) return;
    // Under the whole chip (it may wrap), from where its first line starts.
    const box = at.getBoundingClientRect();
    const first = at.getClientRects()[0] ?? box;
    const next = popupPlace(
      { rect: { left: first.left, top: box.top, right: first.right, bottom: box.bottom }, align: "start" },
      { width: card.offsetWidth, height: card.offsetHeight },
      { width: window.innerWidth, height: window.innerHeight },
    );
    setPlace((now) => (now && now.left === next.left && now.top === next.top ? now : next));
  });

  if (!open) return null;
  return createPortal(
    <span role="tooltip" className="md-chip-tip" ref={tip} style={place ? { left: place.left, top: place.top } : { left: 0, top: 0, visibility: "hidden" }}>
      {children}
    </span>,
    document.body,
  );
}
