// Which stored entry of a list an edit on the case page is for: the list may
// have changed since the page read it, so the entry is found again.

/** Which shown entry an edit is for: its uid and time when it has them, its place and text always. */
export interface ShownEntry {
  uid?: string;
  at?: string;
  text?: string;
  /** Its place in the list as shown. */
  index?: number;
}

/**
 * The position of the entry the view shows: by uid, else by time and text,
 * else by time; an entry stored without either (older rows) by its place,
 * while the text there is still the one shown.
 */
export function entryAt<T extends { uid?: string; at?: string; text: string }>(entries: readonly T[], shown: ShownEntry): number {
  if (shown.uid) {
    const byUid = entries.findIndex((f) => f.uid === shown.uid);
    if (byUid >= 0) return byUid;
  }
  if (shown.at) {
    const byTimeAndText = entries.findIndex((f) => f.at === shown.at && f.text === shown.text);
    if (byTimeAndText >= 0) return byTimeAndText;
    return entries.findIndex((f) => f.at === shown.at);
  }
  if (!shown.uid && shown.index !== undefined && shown.text !== undefined && entries[shown.index]?.text === shown.text) return shown.index;
  return -1;
}
