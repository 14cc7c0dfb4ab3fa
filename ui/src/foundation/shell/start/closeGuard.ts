// Closing the window saves what is unsaved first: the shell asks the page
// before "main" goes, and waits for its answer. Every tab with unsaved changes
// is saved; only when one could not be (a failed save, a file changed
// elsewhere meanwhile) is the user asked, and the window stays open on No.
import { sendPageEvent, TAB_DISCARDED_EVENT, type TabDiscardedDetail } from "../page/pageEvents";
import { saveTab } from "../../stores/tabSaving";
import { UNSAVED_CHANGES_QUESTION, useTabStore } from "../../stores/tabStore";

/** The page's answer to the shell's close request: whether the window may close. */
export const BEFORE_CLOSE_HOOK = "__zeltBeforeClose";

export async function saveBeforeClose(): Promise<boolean> {
  const dirty = useTabStore.getState().tabs.filter((t) => t.isDirty);
  const outcomes = await Promise.all(dirty.map((t) => saveTab(t.id)));
  const unsaved = dirty.filter((_, i) => outcomes[i] !== "saved");
  if (unsaved.length === 0) return true;
  if (!window.confirm(UNSAVED_CHANGES_QUESTION)) return false;
  for (const tab of unsaved) sendPageEvent<TabDiscardedDetail>(TAB_DISCARDED_EVENT, { id: tab.id, entityId: tab.entityId });
  return true;
}

export function installCloseGuard(): void {
  (window as unknown as Record<string, unknown>)[BEFORE_CLOSE_HOOK] = saveBeforeClose;
}
