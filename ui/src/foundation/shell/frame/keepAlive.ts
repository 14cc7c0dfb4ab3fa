// Workspace page tabs stay mounted in the background, so their framed pages
// keep their state: the active one and the last few shown before it.

export const KEPT_ALIVE_BEHIND = 3;

/** The history with `id` moved to the front (most recently shown first). */
export function shownNow(history: readonly string[], id: string): string[] {
  return [id, ...history.filter((h) => h !== id)];
}

/** Which of the open page tabs stay mounted: the active one and up to three shown before it. */
export function keptAlive(history: readonly string[], open: ReadonlySet<string>, activeId: string | null): string[] {
  const behind = history.filter((id) => id !== activeId && open.has(id)).slice(0, KEPT_ALIVE_BEHIND);
  return activeId !== null && open.has(activeId) ? [activeId, ...behind] : behind;
}
