// What later features fill into the frame: the reading state behind a tab's
// reading dot (the reading pipeline), the footer's sync chip and the sync
// bridge beside the frame (the sync views), and the space switcher at the top
// of the sidebar with the team news on the start page (the space views), and
// the dialogs any view may open over the frame (the hand-over and share
// dialogs). Each is set once before the frame is drawn; until then the dot
// never shows and the places stay empty.
import type { ComponentType } from "react";

/** A React hook: whether the document with this id is being read right now. */
export type DocumentReadingHook = (documentId: string | undefined) => boolean;

const notReading: DocumentReadingHook = () => false;
let readingHook: DocumentReadingHook = notReading;
let syncChip: ComponentType | null = null;
let syncBridge: ComponentType | null = null;

export function setDocumentReadingHook(hook: DocumentReadingHook | null): void {
  readingHook = hook ?? notReading;
}

/** Called by each tab on every render, so the same hook must stay set while the frame is shown. */
export function useDocumentReading(documentId: string | undefined): boolean {
  return readingHook(documentId);
}

export function setFooterSyncChip(chip: ComponentType | null): void {
  syncChip = chip;
}

export function footerSyncChip(): ComponentType | null {
  return syncChip;
}

export function setSyncBridge(bridge: ComponentType | null): void {
  syncBridge = bridge;
}

export function mountedSyncBridge(): ComponentType | null {
  return syncBridge;
}

let spaceSwitcher: ComponentType | null = null;
let startPageNews: ComponentType | null = null;

export function setSpaceSwitcher(switcher: ComponentType | null): void {
  spaceSwitcher = switcher;
}

export function mountedSpaceSwitcher(): ComponentType | null {
  return spaceSwitcher;
}

export function setStartPageNews(news: ComponentType | null): void {
  startPageNews = news;
}

export function mountedStartPageNews(): ComponentType | null {
  return startPageNews;
}

const overlays: ComponentType[] = [];

/** A view drawn over the frame while it is shown (it renders nothing until it opens a dialog). */
export function addFrameOverlay(view: ComponentType): void {
  if (!overlays.includes(view)) overlays.push(view);
}

export function mountedFrameOverlays(): readonly ComponentType[] {
  return overlays;
}
