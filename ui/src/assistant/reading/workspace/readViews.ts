// The view in which read_workspace_file last showed each file, per space and
// path, for the application run: a line range edit of an HTML page is only
// safe when its line numbers came from the file's own lines (raw or outline),
// not from the readable text.
export type ReadView = "text" | "outline" | "raw";

const views = new Map<string, ReadView>();
const keyOf = (space: string, path: string) => JSON.stringify([space, path.replace(/^\/+/, "")]);

export function rememberReadView(space: string, path: string, view: ReadView): void {
  views.set(keyOf(space, path), view);
}

/** The last view read_workspace_file used for the file, or null when it was not read in this run. */
export function lastReadView(space: string, path: string): ReadView | null {
  return views.get(keyOf(space, path)) ?? null;
}

/** Forgets every view (tests start from nothing). */
export function forgetReadViews(): void {
  views.clear();
}
