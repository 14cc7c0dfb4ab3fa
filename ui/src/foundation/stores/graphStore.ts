// The knowledge graph's data, filters and selection, one per window. Building
// and laying out the graph comes with the graph feature, which installs its
// loader here; the store decides when to load and which answers still count.
import { create } from "zustand";

import { currentSpace } from "../data/conventions/space";
import { searchKnowledge } from "../data/search/searchKnowledge";
import type { GraphData } from "./graphData";
import { applyInvestigationFilter, applySearchFilter } from "./graphFilters";
import { useTabStore } from "./tabStore";

export * from "./graphData";
export * from "./graphFilters";

export type GraphMode = "browse" | "search" | "investigation";
export type GraphColorMode = "type" | "equipment" | "document";

export const GRAPH_TAB_ID = "knowledge-graph";
export const GRAPH_SEARCH_LIMIT = 30;
export const SEARCH_WITHOUT_DATA = "[Zelt Graph] Search ignored — no graph data loaded";

export interface GraphFields {
  rawData: GraphData | null;
  filteredData: GraphData | null;
  isLoading: boolean;
  error: string | null;
  mode: GraphMode;
  colorMode: GraphColorMode;
  searchQuery: string;
  centeredNodeId: string | null;
  selectedNodeId: string | null;
  hoveredNodeId: string | null;
  /** Bumped by every search and reset: an answer of an older generation is ignored. */
  searchGeneration: number;
}

export interface GraphState extends GraphFields {
  /** Builds and lays out the current space's graph, unless loading or holding a graph with nodes (unless forced). */
  loadGraph: (force?: boolean) => Promise<void>;
  resetForSpace: () => void;
  /** After a write that changes the graph: reloads an open graph tab, else forgets the data until next needed. */
  refreshAfterMutation: () => Promise<void>;
  setSearchQuery: (text: string) => void;
  clearSearch: () => void;
  resetMode: () => void;
  focusInvestigation: (caseId: string) => void;
  setColorMode: (mode: GraphColorMode) => void;
  selectNode: (id: string | null) => void;
  hoverNode: (id: string | null) => void;
}

export const GRAPH_DEFAULTS: GraphFields = {
  rawData: null,
  filteredData: null,
  isLoading: false,
  error: null,
  mode: "browse",
  colorMode: "type",
  searchQuery: "",
  centeredNodeId: null,
  selectedNodeId: null,
  hoveredNodeId: null,
  searchGeneration: 0,
};

/** Builds the graph of a space with its nodes' positions fixed. */
export type GraphLoader = (space: string) => Promise<GraphData>;
let loader: GraphLoader | null = null;

/** The graph feature's builder; returns the function that removes it. */
export function installGraphLoader(load: GraphLoader): () => void {
  loader = load;
  return () => {
    if (loader === load) loader = null;
  };
}

// Which load is the latest: a reset starts a new count, so a load begun
// before it can neither set data nor clear the loading flag of a later one.
let latestLoad = 0;

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

const lower = (s: string | undefined) => (s ?? "").toLowerCase();

/** The cases whose label or summary holds the text: the knowledge search does not know them. */
function matchingCases(data: GraphData, text: string): string[] {
  const needle = text.toLowerCase();
  return data.nodes
    .filter((n) => n.type === "investigation" && (lower(n.label).includes(needle) || lower(n.metadata.summary).includes(needle)))
    .map((n) => n.id);
}

export const useGraphStore = create<GraphState>()((set, get) => {
  const browse = () =>
    set((s) => ({
      mode: "browse",
      searchQuery: "",
      centeredNodeId: null,
      filteredData: s.rawData,
      searchGeneration: s.searchGeneration + 1,
    }));

  return {
    ...GRAPH_DEFAULTS,

    loadGraph: async (force = false) => {
      const load = loader;
      const state = get();
      if (!load || state.isLoading) return;
      if (!force && state.rawData && state.rawData.nodes.length > 0) return;
      const space = currentSpace();
      const ticket = ++latestLoad;
      set({ isLoading: true, error: null });
      const stillCurrent = () => ticket === latestLoad && currentSpace() === space;
      try {
        const data = await load(space);
        if (!stillCurrent()) return void (ticket === latestLoad && set({ isLoading: false }));
        const { mode, searchQuery, centeredNodeId } = get();
        // A load keeps the case in focus; the search is applied again by its owner.
        const filtered = mode === "investigation" && centeredNodeId ? applyInvestigationFilter(data, centeredNodeId) : data;
        set({ rawData: data, filteredData: mode === "search" && searchQuery ? applySearchFilter(data, searchQuery) : filtered, isLoading: false });
      } catch (e) {
        if (!stillCurrent()) return void (ticket === latestLoad && set({ isLoading: false }));
        set({ isLoading: false, error: errorText(e) });
      }
    },

    resetForSpace: () => {
      latestLoad++;
      set((s) => ({ ...GRAPH_DEFAULTS, colorMode: s.colorMode, searchGeneration: s.searchGeneration + 1 }));
    },

    refreshAfterMutation: async () => {
      const { tabs, activeTabId } = useTabStore.getState();
      const graphShown = tabs.some((t) => t.id === activeTabId && t.type === "knowledge-graph");
      if (!graphShown) {
        latestLoad++;
        set((s) => ({
          rawData: null,
          filteredData: null,
          isLoading: false,
          mode: s.mode === "search" ? "browse" : s.mode,
          searchQuery: "",
          searchGeneration: s.searchGeneration + 1,
        }));
        return;
      }
      const query = get().searchQuery;
      await get().loadGraph(true);
      if (query.trim() && get().searchQuery === query) get().setSearchQuery(query);
    },

    setSearchQuery: (text) => {
      const raw = get().rawData;
      if (!raw) {
        console.warn(SEARCH_WITHOUT_DATA);
        return;
      }
      if (!text.trim()) {
        browse();
        return;
      }
      const generation = get().searchGeneration + 1;
      set({ searchQuery: text, mode: "search", centeredNodeId: null, searchGeneration: generation, filteredData: applySearchFilter(raw, text) });
      const stillLatest = () => get().searchGeneration === generation && get().searchQuery === text;
      searchKnowledge(text, GRAPH_SEARCH_LIMIT).then(
        (hits) => {
          const now = get().rawData;
          if (!stillLatest() || !now) return;
          const ids = [...hits.map((h) => h.id), ...matchingCases(now, text)];
          set({ filteredData: applySearchFilter(now, text, ids) });
        },
        (e: unknown) => {
          if (stillLatest()) console.warn("[Zelt Graph] knowledge search failed; the text filter stays", e);
        },
      );
    },

    clearSearch: browse,
    resetMode: browse,

    focusInvestigation: (caseId) => {
      const raw = get().rawData;
      set((s) => ({
        mode: "investigation",
        centeredNodeId: caseId,
        searchQuery: "",
        searchGeneration: s.searchGeneration + 1,
        filteredData: raw ? applyInvestigationFilter(raw, caseId) : null,
      }));
    },

    setColorMode: (colorMode) => set({ colorMode }),
    selectNode: (selectedNodeId) => set({ selectedNodeId }),
    hoverNode: (hoveredNodeId) => set({ hoveredNodeId }),
  };
});
