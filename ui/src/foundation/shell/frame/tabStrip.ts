// The tab strip when its tabs do not fit: it scrolls sideways (the wheel
// turned into sideways travel, the thin bar dragged), shows the active tab
// whole after every change of the strip's width, of a tab's width (a longer
// title) and of the active tab, and says which ends are cut so the bar can
// fade them.
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";

/** Room kept beside a tab scrolled into view, so the faded edge never covers it. */
export const REVEAL_MARGIN_PX = 28;

/** The strip's scroll offset that shows the whole tab, moving as little as possible. */
export function revealScroll(scrollLeft: number, viewWidth: number, tabLeft: number, tabWidth: number, margin = REVEAL_MARGIN_PX): number {
  // A tab nearly as wide as the strip keeps what room there is on each side.
  margin = Math.min(margin, Math.max(0, (viewWidth - tabWidth) / 2));
  const start = Math.max(0, tabLeft - margin);
  const end = tabLeft + tabWidth + margin;
  if (start < scrollLeft || end - start > viewWidth) return start;
  if (end > scrollLeft + viewWidth) return end - viewWidth;
  return scrollLeft;
}

export interface StripOverflow {
  /** The tabs need more room than the strip has. */
  overflowing: boolean;
  /** Tabs are hidden before the first one shown / after the last one shown. */
  cutStart: boolean;
  cutEnd: boolean;
}

const NONE: StripOverflow = { overflowing: false, cutStart: false, cutEnd: false };

export function overflowOf(scrollLeft: number, viewWidth: number, contentWidth: number): StripOverflow {
  if (contentWidth <= viewWidth + 1) return NONE;
  return { overflowing: true, cutStart: scrollLeft > 1, cutEnd: scrollLeft + viewWidth < contentWidth - 1 };
}

const same = (a: StripOverflow, b: StripOverflow) => a.overflowing === b.overflowing && a.cutStart === b.cutStart && a.cutEnd === b.cutEnd;

const tabsOf = (el: HTMLElement) => [...el.querySelectorAll<HTMLElement>("[data-tab-id]")];

/** Scrolls the strip so that the active tab shows whole; its overflow as it is then. */
function reveal(el: HTMLElement, activeId: string | null): StripOverflow {
  const tab = tabsOf(el).find((t) => t.dataset.tabId === activeId);
  if (tab) el.scrollLeft = revealScroll(el.scrollLeft, el.clientWidth, tab.offsetLeft, tab.offsetWidth);
  return overflowOf(el.scrollLeft, el.clientWidth, el.scrollWidth);
}

/**
 * Follows the strip: its overflow on every scroll, resize and change of the
 * tabs, the wheel's travel made sideways, and the active tab kept in view
 * whenever a size changes (a scroll of the user's own leaves it be).
 */
export function useTabStrip(strip: RefObject<HTMLElement | null>, activeId: string | null, tabCount: number): StripOverflow {
  const [overflow, setOverflow] = useState<StripOverflow>(NONE);
  const active = useRef(activeId);
  active.current = activeId;

  useEffect(() => {
    const el = strip.current;
    if (!el) return;
    const show = (next: StripOverflow) => setOverflow((now) => (same(now, next) ? now : next));
    const measure = () => show(overflowOf(el.scrollLeft, el.clientWidth, el.scrollWidth));
    const resized = () => show(reveal(el, active.current));
    const wheel = (e: WheelEvent) => {
      if (el.scrollWidth <= el.clientWidth) return;
      const travel = Math.abs(e.deltaX) > Math.abs(e.deltaY) ? e.deltaX : e.deltaY;
      if (travel === 0) return;
      e.preventDefault();
      // A wheel step in lines or pages is turned into pixels as a browser would.
      const unit = e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? el.clientWidth : 1;
      el.scrollLeft += travel * unit;
    };
    measure();
    // The strip and every tab in it: a narrower strip, or a tab grown by a longer title, moves the active one.
    const sizes = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(resized);
    const watchTabs = () => {
      if (!sizes) return;
      sizes.disconnect();
      sizes.observe(el);
      tabsOf(el).forEach((t) => sizes.observe(t));
    };
    watchTabs();
    const added = typeof MutationObserver === "undefined" ? null : new MutationObserver(watchTabs);
    added?.observe(el, { childList: true });
    // Also the window: a page without observers still measures.
    window.addEventListener("resize", resized);
    el.addEventListener("scroll", measure, { passive: true });
    el.addEventListener("wheel", wheel, { passive: false });
    return () => {
      sizes?.disconnect();
      added?.disconnect();
      window.removeEventListener("resize", resized);
      el.removeEventListener("scroll", measure);
      el.removeEventListener("wheel", wheel);
    };
  }, [strip]);

  useLayoutEffect(() => {
    const el = strip.current;
    if (!el) return;
    const next = reveal(el, activeId);
    setOverflow((now) => (same(now, next) ? now : next));
  }, [strip, activeId, tabCount]);

  return overflow;
}
