// The window's navigation and layout state: the sidebar section, which stages
// are open and in which order, the theme, the zoom and the window's focus.
import { create } from "zustand";

import { readText, STORAGE_KEYS, writeText } from "../shell/page/storage";
import { applyTheme, isTheme, type Theme } from "../shell/page/theme";

export type SidebarSection = "workspace" | "investigations" | "knowledge" | "documents" | "search";
export type StageOrder = "main-chat" | "chat-main";

export interface UIState {
  activeSection: SidebarSection;
  searchQuery: string;
  webviewZoom: number;
  windowBlurred: boolean;
  theme: Theme;
  sidebarOpen: boolean;
  mainWindowOpen: boolean;
  stageOrder: StageOrder;
  propertyPanelOpen: boolean;
  chatPanelOpen: boolean;
  pendingSessionId: string | null;
  setActiveSection: (section: SidebarSection) => void;
  toggleSidebar: () => void;
  setSidebarOpen: (open: boolean) => void;
  togglePropertyPanel: () => void;
  setPropertyPanelOpen: (open: boolean) => void;
  toggleMainWindow: () => void;
  toggleChatPanel: () => void;
  setChatPanelOpen: (open: boolean) => void;
  swapStage: () => void;
  requestSession: (sessionId: string) => void;
  clearPendingSession: () => void;
  setSearchQuery: (query: string) => void;
  setWebviewZoom: (zoom: number) => void;
  setWindowBlurred: (blurred: boolean) => void;
  setTheme: (theme: Theme) => void;
}

export function storedTheme(): Theme {
  const stored = readText(STORAGE_KEYS.theme);
  return isTheme(stored) ? stored : "light";
}

export const useUIStore = create<UIState>()((set, get) => ({
  activeSection: "workspace",
  searchQuery: "",
  webviewZoom: 1,
  windowBlurred: false,
  theme: storedTheme(),
  sidebarOpen: true,
  mainWindowOpen: true,
  stageOrder: "main-chat",
  propertyPanelOpen: false,
  chatPanelOpen: true,
  pendingSessionId: null,
  setActiveSection: (activeSection) => set({ activeSection, sidebarOpen: true }),
  toggleSidebar: () => set({ sidebarOpen: !get().sidebarOpen }),
  setSidebarOpen: (sidebarOpen) => set({ sidebarOpen }),
  togglePropertyPanel: () => set({ propertyPanelOpen: !get().propertyPanelOpen }),
  setPropertyPanelOpen: (propertyPanelOpen) => set({ propertyPanelOpen }),
  // Neither toggle may leave the window with no stage at all.
  toggleMainWindow: () => (get().mainWindowOpen ? set({ mainWindowOpen: false, chatPanelOpen: true }) : set({ mainWindowOpen: true })),
  toggleChatPanel: () => (get().chatPanelOpen ? set({ chatPanelOpen: false, mainWindowOpen: true }) : set({ chatPanelOpen: true })),
  setChatPanelOpen: (chatPanelOpen) => set({ chatPanelOpen }),
  swapStage: () => set({ stageOrder: get().stageOrder === "main-chat" ? "chat-main" : "main-chat" }),
  requestSession: (pendingSessionId) => set({ pendingSessionId, chatPanelOpen: true }),
  clearPendingSession: () => set({ pendingSessionId: null }),
  setSearchQuery: (searchQuery) => set({ searchQuery }),
  setWebviewZoom: (webviewZoom) => set({ webviewZoom }),
  setWindowBlurred: (windowBlurred) => set({ windowBlurred }),
  setTheme: (theme) => {
    writeText(STORAGE_KEYS.theme, theme);
    applyTheme(theme);
    set({ theme });
  },
}));
