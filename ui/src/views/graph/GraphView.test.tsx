// The graph tab, its properties panel and the sidebar's way in, over a
// stand-in for the 3-D library that records what it is given (jsdom has no
// WebGL): the bars' texts, the cover, the idling, the calls the store's data
// and filters lead to, and the tabs the panel opens.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import {
  applySearchFilter,
  GRAPH_DEFAULTS,
  useGraphStore,
  type GraphData,
  type GraphNode,
} from "../../foundation/stores/graphStore";
import { useTabStore } from "../../foundation/stores/tabStore";
import { useUIStore } from "../../foundation/stores/uiStore";
import { layOutGraph } from "../../graph/layout";
import { graphEdge as edge, graphNode as node } from "../../test/graphParts";
import { GraphNodePanel } from "./GraphNodePanel";
import { nodeTabRequest } from "../../graph/graphTabs";
import GraphView, { COVER_LIMIT_MS } from "./GraphView";
import { GraphTab } from "./GraphTab";
import { MachineModelHeader } from "./MachineModelHeader";
import { IDLE_AFTER_LEAVE_MS, IDLE_AFTER_MS, IDLE_AFTER_THEME_MS } from "./scene/idleLoop";
import { fakeGraphs, type FakeGraph } from "./testing/fakeForceGraph";

vi.mock("3d-force-graph", async () => ({ default: (await import("./testing/fakeForceGraph")).FakeForceGraph }));

const model: GraphData = layOutGraph({
  nodes: [
    node("nxt", "TWINSCAN NXT", "equipment", { nodeType: "tool_family", connectionCount: 2 }),
    node("laser", "Laser source", "kb_node", {
      nodeType: "component",
      status: "approved",
      confidence: 0.924,
      sourceSection: "4.2 Illumination",
      summary: "The laser **drifts** when the chiller runs warm.",
      connectionCount: 2,
    }),
    node("case", "Stage overrun at night", "investigation", { status: "active", connectionCount: 1 }),
  ],
  edges: [edge("laser", "nxt", "categorized"), edge("case", "laser", "evidence")],
});

const empty: GraphData = { nodes: [], edges: [] };

class QuietResizeObserver {
  observe() {}
  disconnect() {}
}

beforeEach(() => {
  fakeGraphs.length = 0;
  vi.stubGlobal("ResizeObserver", QuietResizeObserver);
  useGraphStore.setState({ ...GRAPH_DEFAULTS });
  useTabStore.setState({ tabs: [], activeTabId: null });
  useUIStore.setState({ propertyPanelOpen: false });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  document.documentElement.className = "";
});

const showGraph = (data: GraphData) => useGraphStore.setState({ rawData: data, filteredData: data });
const graph = (): FakeGraph => fakeGraphs[fakeGraphs.length - 1];
const canvas = () => graph().element;
const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe("the graph view", () => {
  it("shows an empty space as zero nodes and zero connections, under the cover for 3 s", () => {
    vi.useFakeTimers();
    showGraph(empty);
    render(<GraphView />);
    expect(screen.getByText("0 nodes · 0 connections")).toBeTruthy();
    expect(screen.getByText("0 nodes · 0 edges")).toBeTruthy();
    expect(screen.getByText("Arranging the machine model...")).toBeTruthy();
    advance(COVER_LIMIT_MS - 1);
    expect(screen.queryByText("Arranging the machine model...")).toBeTruthy();
    advance(1);
    expect(screen.queryByText("Arranging the machine model...")).toBeNull();
  });

  it("shows a laid-out graph at once, with no dragging and no simulation", () => {
    showGraph(model);
    render(<GraphView />);
    expect(screen.getByText("3 nodes · 2 connections")).toBeTruthy();
    expect(screen.queryByText("Arranging the machine model...")).toBeNull();
    const g = graph();
    expect(g.props.get("enableNodeDrag")).toBe(false);
    expect(g.props.get("cooldownTicks")).toBe(0);
    expect(g.props.get("warmupTicks")).toBe(0);
    const given = g.props.get("graphData") as { nodes: GraphNode[]; links: Array<{ source: string; target: string; type: string }> };
    expect(given.nodes.map((n) => [n.id, n.fx])).toEqual(model.nodes.map((n) => [n.id, n.fx]));
    expect(given.nodes[0]).not.toBe(model.nodes[0]);
    expect(given.links.map((l) => [l.source, l.target, l.type])).toEqual([
      ["laser", "nxt", "categorized"],
      ["case", "laser", "evidence"],
    ]);
    expect(g.props.get("linkCurvature")).toBe(0.2);
    expect(g.props.get("linkOpacity")).toBe(0.3);
  });

  it("settles a graph that comes without positions in the view, then fixes it", () => {
    const loose: GraphData = { nodes: model.nodes.map(({ x, y, z, fx, fy, fz, ...n }) => n), edges: model.edges };
    showGraph(loose);
    render(<GraphView />);
    expect(screen.getByText("Arranging the machine model...")).toBeTruthy();
    const g = graph();
    expect([g.props.get("warmupTicks"), g.props.get("d3VelocityDecay"), g.props.get("d3AlphaDecay")]).toEqual([120, 0.3, 0.02]);
    const given = g.props.get("graphData") as { nodes: GraphNode[] };
    given.nodes.forEach((n, i) => Object.assign(n, { x: i, y: 2 * i, z: 3 * i }));
    act(() => (g.props.get("onEngineStop") as () => void)());
    expect(screen.queryByText("Arranging the machine model...")).toBeNull();
    expect(given.nodes.map((n) => [n.fx, n.fy, n.fz])).toEqual([[0, 0, 0], [1, 2, 3], [2, 4, 6]]);
  });

  it("shows a search with its matches and Clear, and only fades the picture", () => {
    showGraph(model);
    render(<GraphView />);
    const given = graph().props.get("graphData");
    act(() => useGraphStore.setState({ mode: "search", searchQuery: "laser", filteredData: applySearchFilter(model, "laser") }));
    expect(screen.getByText('"laser" — 1 match')).toBeTruthy();
    expect(screen.getByText("3 nodes · 2 edges · search · 1 match")).toBeTruthy();
    expect(graph().props.get("graphData")).toBe(given);
    expect(graph().count("graphData")).toBe(1);
    expect(graph().props.get("linkOpacity")).toBe(0.15);
    const drawn = given as { nodes: GraphNode[] };
    expect(drawn.nodes.map((n) => [n.id, n.relevance])).toEqual([
      ["nxt", 0.6],
      ["laser", 1],
      ["case", 0.6],
    ]);
    fireEvent.click(screen.getByText("Clear"));
    expect(useGraphStore.getState().mode).toBe("browse");
    expect(screen.getByText("3 nodes · 2 connections")).toBeTruthy();
  });

  it("draws the nodes anew for another colouring, and names it in the legend", () => {
    showGraph(model);
    render(<GraphView />);
    const accessor = graph().props.get("nodeThreeObject");
    fireEvent.click(screen.getByText("By Equipment"));
    expect(useGraphStore.getState().colorMode).toBe("equipment");
    expect(graph().props.get("nodeThreeObject")).not.toBe(accessor);
    fireEvent.click(screen.getByText("Node colors (By Equipment)"));
    expect(screen.getByText("TWINSCAN NXT")).toBeTruthy();
    expect(screen.getByText("uncategorized")).toBeTruthy();
    fireEvent.click(screen.getByText("By Document"));
    expect(screen.getByText("color per source document")).toBeTruthy();
  });

  it("selects a clicked node and opens the properties, and a click on the background clears it", () => {
    showGraph(model);
    render(<GraphView />);
    const given = graph().props.get("graphData") as { nodes: GraphNode[] };
    act(() => (graph().props.get("onNodeClick") as (n: GraphNode) => void)(given.nodes[1]));
    expect(useGraphStore.getState().selectedNodeId).toBe("laser");
    expect(useUIStore.getState().propertyPanelOpen).toBe(true);
    act(() => (graph().props.get("onBackgroundClick") as () => void)());
    expect(useGraphStore.getState().selectedNodeId).toBeNull();
  });

  it("shows the hovered node's card and takes it away 200 ms after the pointer leaves the node", () => {
    vi.useFakeTimers();
    showGraph(model);
    render(<GraphView />);
    const given = graph().props.get("graphData") as { nodes: GraphNode[] };
    const hover = graph().props.get("onNodeHover") as (n: GraphNode | null) => void;
    act(() => hover(given.nodes[1]));
    expect(screen.getByText("component")).toBeTruthy();
    expect(screen.getByText("2 connections")).toBeTruthy();
    expect(screen.getByText("Click to select")).toBeTruthy();
    expect(useGraphStore.getState().hoveredNodeId).toBe("laser");
    act(() => hover(null));
    advance(199);
    expect(screen.queryByText("Click to select")).toBeTruthy();
    advance(1);
    expect(screen.queryByText("Click to select")).toBeNull();
    expect(useGraphStore.getState().hoveredNodeId).toBeNull();
  });

  it("stops drawing 1 s after the last interaction, 400 ms after the pointer leaves and 600 ms after a theme change", async () => {
    vi.useFakeTimers();
    showGraph(model);
    render(<GraphView />);
    advance(IDLE_AFTER_MS);
    expect(graph().paused()).toBe(true);

    fireEvent.pointerDown(canvas());
    expect(graph().paused()).toBe(false);
    advance(600);
    fireEvent.wheel(canvas());
    advance(IDLE_AFTER_MS - 1);
    expect(graph().paused()).toBe(false);
    advance(1);
    expect(graph().paused()).toBe(true);

    fireEvent.pointerMove(canvas());
    fireEvent.pointerLeave(canvas());
    advance(IDLE_AFTER_LEAVE_MS - 1);
    expect(graph().paused()).toBe(false);
    advance(1);
    expect(graph().paused()).toBe(true);

    document.documentElement.classList.add("dark");
    await act(async () => {});
    expect(graph().paused()).toBe(false);
    advance(IDLE_AFTER_THEME_MS);
    expect(graph().paused()).toBe(true);

    act(() => useGraphStore.getState().selectNode("laser"));
    expect(graph().paused()).toBe(false);
  });

  it("stays stopped while the window is hidden", () => {
    vi.useFakeTimers();
    showGraph(model);
    render(<GraphView />);
    const hidden = vi.spyOn(document, "hidden", "get").mockReturnValue(true);
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    expect(graph().paused()).toBe(true);
    fireEvent.pointerDown(canvas());
    expect(graph().paused()).toBe(true);
    hidden.mockReturnValue(false);
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    expect(graph().paused()).toBe(false);
  });

  it("gives back the drawing context when it goes", () => {
    showGraph(model);
    const { unmount } = render(<GraphView />);
    const g = graph();
    unmount();
    expect(g.count("_destructor")).toBe(1);
    expect(g.renderer.contextLost).toBe(true);
  });

  it("shows a failed load and the loading state", () => {
    useGraphStore.setState({ error: "no such table: kb_nodes" });
    const { unmount } = render(<GraphView />);
    expect(screen.getByText("Failed to load graph: no such table: kb_nodes")).toBeTruthy();
    unmount();
    useGraphStore.setState({ error: null, isLoading: true });
    render(<GraphView />);
    expect(screen.getByText("Loading knowledge graph...")).toBeTruthy();
  });

  it("is built anew when the sidebar closes", async () => {
    showGraph(model);
    render(<GraphTab />);
    await screen.findByText("3 nodes · 2 connections");
    // The scene is made once the laid-out graph is handed over, which may come after the counts.
    const first = await waitFor(() => {
      expect(graph()).toBeDefined();
      return graph();
    });
    act(() => useUIStore.getState().toggleSidebar());
    await screen.findByText("3 nodes · 2 connections");
    await waitFor(() => expect(graph()).not.toBe(first));
    expect(first.count("_destructor")).toBe(1);
    act(() => useUIStore.getState().toggleSidebar());
  });
});

describe("the node panel", () => {
  it.each([
    [node("n1", "Laser source", "kb_node"), { id: "kb-node-n1", type: "kb-node" }],
    [node("e1", "ERR-1042", "error_code"), { id: "kb-node-e1", type: "kb-node" }],
    [node("c1", "Stage calibration", "calibration"), { id: "kb-node-c1", type: "kb-node" }],
    [node("m1", "TWINSCAN NXT", "equipment"), { id: "ontology-m1", type: "ontology-node" }],
    [node("i1", "Stage overrun", "investigation"), { id: "investigation-i1", type: "investigation" }],
  ])("opens a %s node in its own tab", (n, tab) => {
    expect(nodeTabRequest(n)).toEqual({ ...tab, entityId: n.id, title: n.label });
  });

  it("asks for a click without a selection", () => {
    showGraph(model);
    render(<GraphNodePanel />);
    expect(screen.getByText("Click a node in the graph to see details")).toBeTruthy();
  });

  it("shows the selected node, selects along its connections and opens it in a tab", () => {
    showGraph(model);
    useGraphStore.setState({ selectedNodeId: "laser" });
    render(<GraphNodePanel />);
    expect(screen.getByText("KB Node")).toBeTruthy();
    expect(screen.getByText("approved")).toBeTruthy();
    expect(screen.getByText("Confidence: 92%")).toBeTruthy();
    expect(screen.getByText("Source: 4.2 Illumination")).toBeTruthy();
    expect(screen.getByText("drifts")).toBeTruthy();
    expect(screen.getByText("Connections (2)")).toBeTruthy();
    expect(screen.getByText("Inves")).toBeTruthy();
    fireEvent.click(screen.getByText("Open in Tab"));
    expect(useTabStore.getState().tabs).toEqual([
      expect.objectContaining({ id: "kb-node-laser", type: "kb-node", entityId: "laser", title: "Laser source" }),
    ]);
    fireEvent.click(screen.getByText("TWINSCAN NXT"));
    expect(useGraphStore.getState().selectedNodeId).toBe("nxt");
  });
});

it("opens the Knowledge Graph tab from the machine model's header", () => {
  render(<MachineModelHeader />);
  expect(screen.getByText("Machine model")).toBeTruthy();
  fireEvent.click(screen.getByText("Open Knowledge Graph"));
  expect(useTabStore.getState()).toMatchObject({
    tabs: [expect.objectContaining({ id: "knowledge-graph", type: "knowledge-graph", title: "Knowledge Graph" })],
    activeTabId: "knowledge-graph",
  });
});
