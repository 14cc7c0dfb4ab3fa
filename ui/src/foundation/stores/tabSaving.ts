// Closing a tab with unsaved changes saves them first: each editor says how
// its tab is saved and what came of it. Only a save that failed, or a file
// that changed elsewhere meanwhile, leaves the question to the user.

/** What saving a tab's unsaved changes came to. */
export type TabSaveOutcome = "saved" | "failed" | "changed-elsewhere";

export type TabSaver = () => Promise<TabSaveOutcome>;

const savers = new Map<string, TabSaver>();

/** The editor of a tab says how its changes are saved; the answer takes it back. */
export function registerTabSaver(tabId: string, save: TabSaver): () => void {
  savers.set(tabId, save);
  return () => {
    if (savers.get(tabId) === save) savers.delete(tabId);
  };
}

/** Saves the tab's changes; a tab without a saver, or one that throws, did not save. */
export async function saveTab(tabId: string): Promise<TabSaveOutcome> {
  const save = savers.get(tabId);
  if (!save) return "failed";
  try {
    return await save();
  } catch {
    return "failed";
  }
}
