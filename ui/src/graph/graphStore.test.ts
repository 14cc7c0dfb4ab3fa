// The graph's store over the real loader and a real database copy: which
// answers still count after newer searches, a space switch or a write.
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { FakeBridge } from "../foundation/native/fakeBridge";
import { uninstallFakeBridge } from "../foundation/native/fakeBridge";
import { useSpaceStore } from "../foundation/stores/spaceStore";
import {
  GRAPH_DEFAULTS,
  installGraphLoader,
  SEARCH_WITHOUT_DATA,
  useGraphStore,
  type GraphData,
} from "../foundation/stores/graphStore";
import { useTabStore } from "../foundation/stores/tabStore";
import { addMe, addSpace, insertNode, signIn, signOut, TEAM } from "../test/fixtures";
import { installSqlBridge } from "../test/nativeDb";
import { loadLaidOutGraph } from "./loadLaidOutGraph";
import { seedGraphSpace } from "./testing/graphFixture";

let db: Database;
let bridge: FakeBridge;
let removeLoader: () => void;

/** A promise with its resolve handle, for answers the test lets through when it wants. */
function gate<T>() {
  let open!: (value: T) => void;
  const promise = new Promise<T>((resolve) => (open = resolve));
  return { promise, open };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const waitUntil = (condition: () => boolean) => vi.waitFor(() => expect(condition()).toBe(true));
const lit = () => useGraphStore.getState().filteredData!.nodes.filter((n) => n.relevance === 1).map((n) => n.id).sort();

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  addSpace(db, TEAM);
  signIn();
  seedGraphSpace(db);
  bridge.on("ai_embed", () => ({ embeddings: [[0.1, 0.2, 0.3]] }));
  bridge.on("vector_search", () => []);
  useGraphStore.setState({ ...GRAPH_DEFAULTS });
  useTabStore.setState({ tabs: [], activeTabId: null });
  removeLoader = installGraphLoader(loadLaidOutGraph);
});
afterEach(() => {
  removeLoader();
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

describe("loading", () => {
  it("builds, lays out and keeps the graph, and loads again only when forced", async () => {
    await useGraphStore.getState().loadGraph();
    const first = useGraphStore.getState().rawData!;
    expect(first.nodes).toHaveLength(8);
    expect(first.nodes.every((n) => Number.isFinite(n.fx))).toBe(true);
    expect(useGraphStore.getState()).toMatchObject({ filteredData: first, isLoading: false, error: null });
    await useGraphStore.getState().loadGraph();
    expect(useGraphStore.getState().rawData).toBe(first);
    await useGraphStore.getState().loadGraph(true);
    expect(useGraphStore.getState().rawData).not.toBe(first);
  });

  it("drops a load that finishes after the space changed", async () => {
    const answer = gate<GraphData>();
    const remove = installGraphLoader(() => answer.promise);
    const loading = useGraphStore.getState().loadGraph();
    expect(useGraphStore.getState().isLoading).toBe(true);
    useSpaceStore.getState().setCurrentSpace(TEAM, "team");
    useGraphStore.getState().resetForSpace();
    answer.open({ nodes: [], edges: [] });
    await loading;
    expect(useGraphStore.getState()).toMatchObject({ rawData: null, filteredData: null, isLoading: false });
    remove();
  });

  it("shows a failed build as its text and tries again when forced", async () => {
    const remove = installGraphLoader(async () => {
      throw new Error("no such table: kb_nodes");
    });
    await useGraphStore.getState().loadGraph();
    expect(useGraphStore.getState()).toMatchObject({ error: "no such table: kb_nodes", isLoading: false, rawData: null });
    remove();
    removeLoader = installGraphLoader(loadLaidOutGraph);
    await useGraphStore.getState().loadGraph(true);
    expect(useGraphStore.getState()).toMatchObject({ error: null });
    expect(useGraphStore.getState().rawData?.nodes).toHaveLength(8);
  });
});

describe("searching", () => {
  beforeEach(() => useGraphStore.getState().loadGraph());

  it("ignores a search before any graph is loaded, and says so in the log", () => {
    useGraphStore.setState({ ...GRAPH_DEFAULTS });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    useGraphStore.getState().setSearchQuery("laser");
    expect(warn).toHaveBeenCalledWith(SEARCH_WITHOUT_DATA);
    expect(useGraphStore.getState()).toMatchObject({ mode: "browse", searchQuery: "", filteredData: null });
  });

  it("filters by the text at once, then adds the knowledge search's hits and the matching cases", async () => {
    const vectors = gate<unknown[]>();
    bridge.on("vector_search", () => vectors.promise);
    useGraphStore.getState().setSearchQuery("night");
    expect(useGraphStore.getState()).toMatchObject({ mode: "search", searchQuery: "night" });
    expect(lit()).toEqual(["case-1"]);
    vectors.open([{ id: "calib", title: "Stage calibration", content: "", node_type: "calibration", score: 0.7 }]);
    await waitUntil(() => lit().includes("calib"));
    expect(lit()).toEqual(["calib", "case-1"]);
  });

  it("ignores the late answer of a search typed over by a newer one", async () => {
    const firstAnswer = gate<unknown[]>();
    let calls = 0;
    bridge.on("vector_search", () => (++calls === 1 ? firstAnswer.promise : []));
    useGraphStore.getState().setSearchQuery("stage");
    useGraphStore.getState().setSearchQuery("laser");
    await waitUntil(() => bridge.callsOf("vector_search").length === 2);
    await settle();
    firstAnswer.open([{ id: "calib", title: "Stage calibration", content: "", node_type: "calibration", score: 0.9 }]);
    await settle();
    await settle();
    expect(useGraphStore.getState().searchQuery).toBe("laser");
    expect(lit()).toEqual(["laser"]);
  });

  it("keeps the text filter when the knowledge search fails", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    bridge.on("db_execute", () => {
      throw "database is locked";
    });
    bridge.on("ai_embed", () => {
      throw "no model";
    });
    useGraphStore.getState().setSearchQuery("laser");
    await settle();
    await settle();
    expect(lit()).toEqual(["laser"]);
  });

  it("returns to browsing on a blank text and on clear", () => {
    useGraphStore.getState().setSearchQuery("laser");
    useGraphStore.getState().setSearchQuery("   ");
    expect(useGraphStore.getState()).toMatchObject({ mode: "browse", searchQuery: "" });
    expect(useGraphStore.getState().filteredData).toBe(useGraphStore.getState().rawData);
    useGraphStore.getState().setSearchQuery("laser");
    useGraphStore.getState().clearSearch();
    expect(useGraphStore.getState()).toMatchObject({ mode: "browse", searchQuery: "", centeredNodeId: null });
  });

  it("focuses a case and clears the search", () => {
    useGraphStore.getState().setSearchQuery("laser");
    useGraphStore.getState().focusInvestigation("case-1");
    expect(useGraphStore.getState()).toMatchObject({ mode: "investigation", centeredNodeId: "case-1", searchQuery: "" });
    expect(lit()).toEqual(["case-1"]);
  });
});

describe("after a write", () => {
  beforeEach(() => useGraphStore.getState().loadGraph());

  it("reloads the open graph tab and applies its search again", async () => {
    useTabStore.getState().openTab({ id: "knowledge-graph", type: "knowledge-graph", title: "Knowledge Graph" });
    useGraphStore.getState().setSearchQuery("laser");
    insertNode(db, { id: "laser-2", title: "Second laser", node_type: "component", status: "approved" });
    await useGraphStore.getState().refreshAfterMutation();
    expect(useGraphStore.getState().rawData!.nodes.map((n) => n.id)).toContain("laser-2");
    expect(useGraphStore.getState()).toMatchObject({ mode: "search", searchQuery: "laser" });
    expect(lit()).toEqual(["laser", "laser-2"]);
  });

  it("forgets the data and the search while another tab is active", async () => {
    useTabStore.getState().openTab({ id: "doc-doc-1", type: "kb-document", title: "doc-1.pdf" });
    useGraphStore.getState().setSearchQuery("laser");
    const generation = useGraphStore.getState().searchGeneration;
    await useGraphStore.getState().refreshAfterMutation();
    expect(useGraphStore.getState()).toMatchObject({ rawData: null, filteredData: null, mode: "browse", searchQuery: "" });
    expect(useGraphStore.getState().searchGeneration).toBeGreaterThan(generation);
  });
});
