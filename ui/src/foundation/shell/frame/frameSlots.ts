// What later features fill into the frame: the reading state behind a tab's
// reading dot (the reading pipeline), the footer's sync chip and the sync
// bridge beside the frame (the sync views). Each is set once before the frame
// is drawn; until then the dot never shows and the places stay empty.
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
