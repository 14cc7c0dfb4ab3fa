// The knowledge graph's data, filters and selection. Building the graph from
// the database comes with the graph view, which installs its loader here.
import { create } from "zustand";

export type GraphMode = "browse" | "search" | "investigation";
export type GraphColorMode = "type" | "equipment" | "document";

export interface GraphData {
  nodes: unknown[];
  links: unknown[];
}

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
  searchGeneration: number;
}

export interface GraphState extends GraphFields {
  /** Loads the current space's graph (nothing until a loader is installed). */
  loadGraph: () => Promise<void>;
  /** Reloads after writes that change the graph, when it was loaded. */
  refresh: () => Promise<void>;
  reset: () => void;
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

type GraphLoader = () => Promise<GraphData>;
let loader: GraphLoader | null = null;

/** The graph view's builder; returns the function that removes it. */
export function installGraphLoader(load: GraphLoader): () => void {
  loader = load;
  return () => {
    if (loader === load) loader = null;
  };
}

export const useGraphStore = create<GraphState>()((set, get) => ({
  ...GRAPH_DEFAULTS,
  loadGraph: async () => {
    const load = loader;
    if (!load || get().isLoading) return;
    set({ isLoading: true, error: null });
    try {
      const data = await load();
      set({ rawData: data, filteredData: data, isLoading: false });
    } catch (e) {
      set({ isLoading: false, error: e instanceof Error ? e.message : String(e) });
    }
  },
  refresh: async () => {
    if (get().rawData) await get().loadGraph();
  },
  reset: () => set({ ...GRAPH_DEFAULTS }),
}));
