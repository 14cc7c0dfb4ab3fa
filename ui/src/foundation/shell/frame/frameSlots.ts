// What later features fill into the frame: the reading state behind a tab's
// reading dot (the reading pipeline), the footer's sync chip and the sync
// bridge beside the frame (the sync views), the chat stage's panel (the chat
// views), the space switcher at the top of the sidebar with the team news on
// the start page (the space views), the views of tabs, sidebar sections and
// property panels, and the dialogs any view may open over the frame (the
// hand-over and share dialogs). Each is set once before the frame is drawn;
// until then the dot never shows and the places stay empty.
import type { ComponentType } from "react";

import type { Tab, TabType } from "../../stores/tabStore";
import type { SidebarSection } from "../../stores/uiStore";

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

let chatPanel: ComponentType | null = null;

/** The chat stage's content; until it is set the stage holds a plain text area. */
export function setChatPanel(panel: ComponentType | null): void {
  chatPanel = panel;
}

export function mountedChatPanel(): ComponentType | null {
  return chatPanel;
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
// The views of the tab kinds, the sidebar sections' panels and the property
// panels per tab kind, mounted by the features that own them; until then a
// tab shows its title, a section its heading and the property panel "No selection".
const tabViews = new Map<string, ComponentType<{ tab: Tab }>>();
const sectionPanels = new Map<SidebarSection, ComponentType>();
// Panels that draw the section's heading themselves (with their buttons beside it).
const headedPanels = new Set<SidebarSection>();
const propertyPanels = new Map<string, ComponentType>();

export function mountTabView(type: TabType, view: ComponentType<{ tab: Tab }> | null): void {
  if (view) tabViews.set(type, view);
  else tabViews.delete(type);
}

export const mountedTabView = (type: string): ComponentType<{ tab: Tab }> | null => tabViews.get(type) ?? null;

export function mountSectionPanel(section: SidebarSection, panel: ComponentType | null, options: { ownHeading?: boolean } = {}): void {
  if (panel) sectionPanels.set(section, panel);
  else sectionPanels.delete(section);
  if (panel && options.ownHeading) headedPanels.add(section);
  else headedPanels.delete(section);
}

export const sectionPanel = (section: SidebarSection): ComponentType | null => sectionPanels.get(section) ?? null;

/** Whether the section's panel draws its heading itself. */
export const panelOwnsHeading = (section: SidebarSection): boolean => headedPanels.has(section);

/** The panel the property panel shows while a tab of this kind is active. */
export function mountPropertyPanel(type: TabType, panel: ComponentType | null): void {
  if (panel) propertyPanels.set(type, panel);
  else propertyPanels.delete(type);
}

export const propertyPanelOf = (type: string | undefined): ComponentType | null =>
  (type !== undefined ? propertyPanels.get(type) : undefined) ?? null;

const overlays: ComponentType[] = [];

/** A view drawn over the frame while it is shown (it renders nothing until it opens a dialog). */
export function addFrameOverlay(view: ComponentType): void {
  if (!overlays.includes(view)) overlays.push(view);
}

export function mountedFrameOverlays(): readonly ComponentType[] {
  return overlays;
}
