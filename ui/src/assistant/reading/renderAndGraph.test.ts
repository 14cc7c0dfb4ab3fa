import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { GRAPH_DEFAULTS, installGraphLoader, useGraphStore, type GraphData } from "../../foundation/stores/graphStore";
import { useTabStore } from "../../foundation/stores/tabStore";
import { ME } from "../../test/fixtures";
import { readingBench, type ReadingBench } from "./testing/readingBench";

let bench: ReadingBench;

afterEach(() => uninstallFakeBridge());

describe("render_check", () => {
  let checkReport: unknown;

  beforeEach(() => {
    bench = readingBench({ "pages/drift.html": "<!doctype html><p>Drift</p>", "notes/a.md": "# A" });
    checkReport = { width: 960 };
    bench.bridge
      .on("plugin:path|resolve_directory", () => "/data")
      .on("plugin:path|join", (a: { paths: string[] }) => a.paths.join("/"))
      .on("plugin:fs|mkdir", () => null)
      .on("plugin:fs|write_text_file", () => null)
      .on("render_check_run", ({ width }: { width: number }) => JSON.stringify({ ...(checkReport as object), width }));
  });

  it("refuses a file that is not an HTML page", async () => {
    expect(await bench.call("render_check", { path: "notes/a.md" })).toEqual({
      toolName: "render_check",
      success: false,
      error: "notes/a.md is not an HTML file; render_check opens .html pages.",
    });
    expect(bench.bridge.calls).toEqual([]);
  });

  it.each([
    [undefined, 960],
    [100, 320],
    [390, 390],
    [5000, 1600],
  ])("checks at width %s as %s pixels", async (width, sent) => {
    const answer = await bench.call("render_check", { path: "pages/drift.html", ...(width ? { width } : {}) });
    expect(bench.bridge.callsOf("render_check_run")[0].args).toMatchObject({ width: sent });
    expect(answer).toMatchObject({
      success: true,
      data: { path: "pages/drift.html", width: sent, problems: 0, status_line: "drift.html: renders cleanly" },
    });
    expect(answer.data).not.toHaveProperty("note");
  });

  it("reports the problems with the note to fix them, and a page it cannot open", async () => {
    checkReport = { scriptErrors: ["ReferenceError: plot is not defined"], overflow: { pageWidth: 1300, wider: [{ element: "table.t", width: 1300 }] } };
    expect((await bench.call("render_check", { path: "pages/drift.html" })).data).toMatchObject({
      problems: 2,
      report: 'Script errors (1): "ReferenceError: plot is not defined"\nWider than the page (960 px; the page scrolls to 1300 px): table.t to 1300 px',
      note: "Fix these with edit_workspace_file, then run render_check again.",
      status_line: "drift.html: 2 problems",
    });
    expect(await bench.call("render_check", { path: "pages/gone.html" })).toMatchObject({
      success: false,
      error: `Could not open pages/gone.html: File not found: ${ME}/pages/gone.html`,
    });
  });
});

describe("show_graph", () => {
  const GRAPH: GraphData = {
    nodes: [{ id: "laser", label: "Laser source", type: "kb_node", cluster: "c", size: 1, relevance: 1, metadata: { connectionCount: 0 } }],
    edges: [],
  };
  let removeLoader: () => void;

  beforeEach(() => {
    bench = readingBench();
    useGraphStore.setState({ ...GRAPH_DEFAULTS });
    useTabStore.setState({ tabs: [], activeTabId: null });
    removeLoader = installGraphLoader(async () => GRAPH);
  });
  afterEach(() => removeLoader());

  it("opens the Knowledge Graph tab on a node", async () => {
    expect(await bench.call("show_graph", { center_node_id: "laser" })).toEqual({
      toolName: "show_graph",
      success: true,
      data: { opened: true, query: null, centerId: "laser" },
    });
    expect(useGraphStore.getState()).toMatchObject({ selectedNodeId: "laser", rawData: GRAPH });
    expect(useTabStore.getState()).toMatchObject({
      activeTabId: "knowledge-graph",
      tabs: [expect.objectContaining({ id: "knowledge-graph", type: "knowledge-graph", title: "Knowledge Graph" })],
    });
  });

  it("opens it highlighting a topic", async () => {
    bench.bridge.on("db_execute", () => ({ rows: [] })).on("ai_embed", () => ({ embeddings: [] }));
    const answer = await bench.call("show_graph", { query: "laser drift" });
    expect(answer.error).toBeUndefined();
    expect(answer.data).toEqual({ opened: true, query: "laser drift", centerId: null });
    expect(useGraphStore.getState()).toMatchObject({ mode: "search", searchQuery: "laser drift" });
    expect(useTabStore.getState().activeTabId).toBe("knowledge-graph");
  });
});
