// Window events by which features hear of changes made elsewhere in the page,
// and the types of the messages exchanged with pages shown in frames.

export const TAB_DISCARDED_EVENT = "zelt:tab-discarded";

export const PAGE_EVENTS = {
  tabDiscarded: TAB_DISCARDED_EVENT,
  openQuickAsk: "zelt:open-quick-ask",
  syncChanged: "zelt-sync-changed",
  pinsChanged: "zelt-pins-changed",
  frameChanged: "zelt-frame-changed",
  workspaceChanged: "workspace-changed",
  caseHeaderChanged: "case-header-changed",
  workspaceFileRestored: "zelt:workspace-file-restored",
  systemIndexFocus: "system-index-focus",
  openHandOver: "zelt:open-hand-over",
  openShareMachine: "zelt:open-share-machine",
} as const;

export interface TabDiscardedDetail {
  id: string;
  entityId?: string;
}

/** Posted to a framed page: "zelt-theme" {dark}. Posted by one: the other three. */
export const FRAME_MESSAGES = {
  theme: "zelt-theme",
  openLink: "zelt-open-link",
  openPath: "zelt-open-path",
  zoom: "zelt-zoom",
} as const;

export function sendPageEvent<T>(name: string, detail?: T): void {
  window.dispatchEvent(new CustomEvent(name, { detail }));
}
