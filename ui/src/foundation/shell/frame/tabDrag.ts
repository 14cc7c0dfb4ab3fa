// Reordering tabs by dragging: a press that travels more than 4 px becomes a
// drag; the dragged tab follows the pointer and the tabs it passes slide
// aside by its width plus the 2 px gap. Shorter travel stays a click.
import type { PointerEvent as ReactPointerEvent } from "react";

export const DRAG_START_PX = 4;
export const TAB_GAP_PX = 2;
export const SLIDE_MS = 160;

/**
 * Where the dragged tab lands: it takes a neighbour's place once its leading
 * edge has passed that neighbour's middle.
 */
export function dropIndex(from: number, dx: number, widths: readonly number[], gap = TAB_GAP_PX): number {
  const dir = dx > 0 ? 1 : -1;
  let to = from;
  let passed = 0;
  for (let j = from + dir; dx !== 0 && j >= 0 && j < widths.length; j += dir) {
    if (Math.abs(dx) <= passed + gap + widths[j] / 2) break;
    passed += gap + widths[j];
    to = j;
  }
  return to;
}

/** How far the tab at `index` slides while the tab at `from` is over `to`. */
export function slideOf(index: number, from: number, to: number, draggedWidth: number, gap = TAB_GAP_PX): number {
  if (from < index && index <= to) return -(draggedWidth + gap);
  if (to <= index && index < from) return draggedWidth + gap;
  return 0;
}

let clickSuppressed = false;

/** True once for the click that ends a drag, which must not also activate the tab. */
export function takeSuppressedClick(): boolean {
  const was = clickSuppressed;
  clickSuppressed = false;
  return was;
}

function clear(tabs: HTMLElement[]): void {
  for (const el of tabs) {
    el.style.transform = "";
    el.style.transition = "";
    el.classList.remove("tab-dragging");
  }
}

/** Follows one press on the tab at `from` among `tabs`; a drag ends in `reorder(from, to)`. */
export function startTabDrag(
  e: ReactPointerEvent | PointerEvent,
  from: number,
  tabs: HTMLElement[],
  reorder: (from: number, to: number) => void,
): void {
  if (e.button !== 0 || !tabs[from]) return;
  const dragged = tabs[from];
  const widths = tabs.map((el) => el.getBoundingClientRect().width);
  const startX = e.clientX;
  let dragging = false;
  let to = from;

  const move = (ev: PointerEvent) => {
    const dx = ev.clientX - startX;
    if (!dragging) {
      if (Math.abs(dx) <= DRAG_START_PX) return;
      dragging = true;
      dragged.classList.add("tab-dragging");
      dragged.style.transition = "none";
      tabs.forEach((el, i) => i !== from && (el.style.transition = `transform ${SLIDE_MS}ms ease`));
    }
    dragged.style.transform = `translateX(${dx}px)`;
    to = dropIndex(from, dx, widths);
    tabs.forEach((el, i) => {
      if (i !== from) el.style.transform = `translateX(${slideOf(i, from, to, widths[from])}px)`;
    });
  };
  const release = () => {
    window.removeEventListener("pointermove", move);
    window.removeEventListener("pointerup", release);
    window.removeEventListener("pointercancel", release);
    if (!dragging) return;
    clear(tabs);
    clickSuppressed = true;
    // The click that follows this release, if any, comes in the same task.
    setTimeout(() => (clickSuppressed = false), 0);
    if (to !== from) reorder(from, to);
  };
  window.addEventListener("pointermove", move);
  window.addEventListener("pointerup", release);
  window.addEventListener("pointercancel", release);
}
