// The open tabs of the main stage. Tabs are not kept between runs: every
// start opens with none, which shows the start page. A tab with unsaved
// changes is saved as it closes; the user is asked only when that failed.
import { create } from "zustand";

import { sendPageEvent, TAB_DISCARDED_EVENT, type TabDiscardedDetail } from "../shell/page/pageEvents";
import { saveTab } from "./tabSaving";

export type TabType =
  | "welcome"
  | "upload"
  | "system-index"
  | "kb-document"
  | "kb-node"
  | "ontology-node"
  | "knowledge-graph"
  | "investigation"
  | "inferred-file"
  | "workspace-file"
  | "workspace-view";

/** Where a document tab opens: a page of the file, a section of its structure map. */
export interface TabMetadata {
  scrollToPage?: number;
  highlightSection?: string;
}

export interface Tab {
  id: string;
  type: TabType;
  /** The id or path of what the tab shows; absent for the fixed tabs. */
  entityId?: string;
  title: string;
  isPreview: boolean;
  isDirty: boolean;
  monoId?: string;
  metadata?: TabMetadata;
}

export type TabRequest = Omit<Tab, "isPreview" | "isDirty"> & { isPreview?: boolean };

export const UNSAVED_CHANGES_QUESTION = "You have unsaved changes. Close anyway?";

export interface TabState {
  tabs: Tab[];
  activeTabId: string | null;
  openTab: (tab: TabRequest) => void;
  morphTab: (oldId: string, tab: TabRequest) => void;
  /** A clean tab goes at once; a dirty one once saved, or once the user agreed to lose its changes. */
  closeTab: (id: string) => Promise<void>;
  setActiveTab: (id: string | null) => void;
  pinTab: (id: string) => void;
  setDirty: (id: string, dirty: boolean) => void;
  closeActiveTab: () => void;
  nextTab: () => void;
  prevTab: () => void;
  reorderTabs: (from: number, to: number) => void;
}

/** The dirty tabs whose closing save runs now. */
const closing = new Set<string>();

export const useTabStore = create<TabState>()((set, get) => ({
  tabs: [],
  activeTabId: null,
  openTab: (request) => {
    const { tabs } = get();
    if (tabs.some((t) => t.id === request.id)) {
      set({ activeTabId: request.id });
      return;
    }
    const tab: Tab = { ...request, isPreview: request.isPreview ?? false, isDirty: false };
    const previewAt = tab.isPreview ? tabs.findIndex((t) => t.isPreview) : -1;
    const next = previewAt >= 0 ? tabs.map((t, i) => (i === previewAt ? tab : t)) : [...tabs, tab];
    set({ tabs: next, activeTabId: tab.id });
  },
  morphTab: (oldId, request) => {
    const { tabs, activeTabId } = get();
    const at = tabs.findIndex((t) => t.id === oldId);
    if (at < 0) return;
    const wasActive = activeTabId === oldId;
    if (request.id !== oldId && tabs.some((t) => t.id === request.id)) {
      set({ tabs: tabs.filter((t) => t.id !== oldId), activeTabId: wasActive ? request.id : activeTabId });
      return;
    }
    const tab: Tab = { ...request, isPreview: false, isDirty: false };
    set({ tabs: tabs.map((t, i) => (i === at ? tab : t)), activeTabId: wasActive ? tab.id : activeTabId });
  },
  closeTab: async (id) => {
    const tab = get().tabs.find((t) => t.id === id);
    if (!tab) return;
    if (tab.isDirty) {
      // A second press while the first is still saving changes nothing.
      if (closing.has(id)) return;
      closing.add(id);
      try {
        if ((await saveTab(id)) !== "saved") {
          // The window's own question: the shell answers the page's confirmation with a dialog modal to the window.
          if (!window.confirm(UNSAVED_CHANGES_QUESTION)) return;
          sendPageEvent<TabDiscardedDetail>(TAB_DISCARDED_EVENT, { id: tab.id, entityId: tab.entityId });
        }
      } finally {
        closing.delete(id);
      }
    }
    // A listener of the discard may have changed the tabs meanwhile.
    const now = get();
    const position = now.tabs.findIndex((t) => t.id === id);
    if (position < 0) return;
    const rest = now.tabs.filter((t) => t.id !== id);
    const active = now.activeTabId !== id ? now.activeTabId : (rest[Math.min(position, rest.length - 1)]?.id ?? null);
    set({ tabs: rest, activeTabId: active });
  },
  setActiveTab: (activeTabId) => set({ activeTabId }),
  pinTab: (id) => set({ tabs: get().tabs.map((t) => (t.id === id ? { ...t, isPreview: false } : t)) }),
  setDirty: (id, dirty) =>
    set({ tabs: get().tabs.map((t) => (t.id === id && t.isDirty !== dirty ? { ...t, isDirty: dirty } : t)) }),
  closeActiveTab: () => {
    const { activeTabId, closeTab } = get();
    if (activeTabId) void closeTab(activeTabId);
  },
  nextTab: () => set({ activeTabId: stepFrom(get(), 1) }),
  prevTab: () => set({ activeTabId: stepFrom(get(), -1) }),
  reorderTabs: (from, to) => {
    const tabs = get().tabs;
    const inRange = (i: number) => Number.isInteger(i) && i >= 0 && i < tabs.length;
    if (from === to || !inRange(from) || !inRange(to)) return;
    const next = [...tabs];
    const [moved] = next.splice(from, 1);
    next.splice(to, 0, moved);
    set({ tabs: next });
  },
}));

function stepFrom({ tabs, activeTabId }: Pick<TabState, "tabs" | "activeTabId">, step: 1 | -1): string | null {
  if (tabs.length === 0) return null;
  const at = tabs.findIndex((t) => t.id === activeTabId);
  if (at < 0) return tabs[step === 1 ? 0 : tabs.length - 1].id;
  return tabs[(at + step + tabs.length) % tabs.length].id;
}
