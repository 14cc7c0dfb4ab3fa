// A tab whose editor takes the caret as soon as it shows: a file just made is
// opened to be written in. The request is taken once, by the first editor
// that shows the tab.

const wanted = new Set<string>();

export function focusEditorWhenShown(tabId: string): void {
  wanted.add(tabId);
}

/** Whether the editor now showing this tab should take the caret (once). */
export function takeEditorFocus(tabId: string): boolean {
  return wanted.delete(tabId);
}
