// The workspace search stays fresh through one debounced index update per
// window: changes gather for 1.5 s after the last one, then a single
// `workspace_index_update` names the changed files, or the whole space.
import { workspaceIndexUpdate } from "../native/commands";
import { countWorkspaceChange } from "./changeCount";
import { withoutLeadingSlashes } from "./paths";

export const INDEX_UPDATE_DELAY_MS = 1_500;
const INDEXED_TEXT = /\.(md|markdown|txt|html|htm)$/i;

interface PendingUpdate {
  space: string;
  paths: Set<string>;
  wholeWorkspace: boolean;
  timer?: ReturnType<typeof setTimeout>;
}

let pending: PendingUpdate | null = null;

function sendPending(): void {
  const update = pending;
  if (!update) return;
  clearTimeout(update.timer);
  pending = null;
  const paths = update.wholeWorkspace ? undefined : [...update.paths];
  // The index catches up at the next change or search; nothing to tell the user.
  workspaceIndexUpdate(update.space, paths).catch(() => {});
}

/**
 * Notes a change in the space's folder: of one file, or, without a path, of
 * anything (a deletion, a rename, a command). Any change counts as one of
 * the workspace; only the files the index reads are indexed again.
 */
export function noteWorkspaceChange(space: string, path?: string): void {
  countWorkspaceChange();
  if (!space) return;
  if (path !== undefined && !INDEXED_TEXT.test(path)) return;
  if (pending && pending.space !== space) sendPending();
  const update: PendingUpdate = (pending ??= { space, paths: new Set(), wholeWorkspace: false });
  if (path === undefined) update.wholeWorkspace = true;
  else update.paths.add(withoutLeadingSlashes(path));
  clearTimeout(update.timer);
  update.timer = setTimeout(sendPending, INDEX_UPDATE_DELAY_MS);
}

/** Drops a pending update without sending it (tests start from nothing). */
export function forgetPendingIndexUpdate(): void {
  if (pending) clearTimeout(pending.timer);
  pending = null;
}
