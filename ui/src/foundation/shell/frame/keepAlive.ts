// Workspace page tabs stay mounted in the background, so their framed pages
// and edit buffers keep their state: the active one and the last few shown
// before it. A page with unsaved edits is never dropped, so that leaving it
// for other pages cannot lose the edits without a word.

export const PAGE_VIEWS_KEPT = 3;

/** The history with `id` moved to the front (most recently shown first). */
export function shownNow(history: readonly string[], id: string): string[] {
  return [id, ...history.filter((h) => h !== id)];
}

/** Which of the open page tabs stay mounted: the active one, up to three shown before it, and every one with unsaved edits. */
export function keptAlive(
  history: readonly string[],
  open: ReadonlySet<string>,
  activeId: string | null,
  unsaved: ReadonlySet<string> = new Set(),
): string[] {
  const hidden = history.filter((id) => id !== activeId && open.has(id));
  const behind = hidden.filter((id, i) => i < PAGE_VIEWS_KEPT || unsaved.has(id));
  return activeId !== null && open.has(activeId) ? [activeId, ...behind] : behind;
}
