// The graph built from a real database copy: which records become nodes,
// the edges and their weights, sizes, and the fixed layout.
import type { Database } from "better-sqlite3";
import { forceCenter, forceLink, forceManyBody, forceSimulation, type SimulationNode } from "d3-force-3d";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import type { GraphData } from "../foundation/stores/graphStore";
import { uninstallFakeBridge } from "../foundation/native/fakeBridge";
import { addMe, addSpace, ME, signIn, signOut, TEAM } from "../test/fixtures";
import { installSqlBridge } from "../test/nativeDb";
import { buildGraphData, shapeGraphData } from "./buildGraphData";
import { isLaidOut, layOutGraph, layOutGraphInSlices, layOutGraphOffThread, layoutTicks } from "./layout";
import { LONG_CONTENT, seedGraphSpace } from "./testing/graphFixture";
import { syntheticRows } from "./testing/syntheticRows";

let db: Database;

beforeEach(() => {
  ({ db } = installSqlBridge());
  addMe(db);
  addSpace(db, TEAM);
  signIn();
  seedGraphSpace(db);
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
});

const node = (data: GraphData, id: string) => data.nodes.find((n) => n.id === id)!;

describe("buildGraphData", () => {
  it("takes the space's approved and edited knowledge without figures, its machines and its cases", async () => {
    const data = await buildGraphData(ME);
    expect(data.nodes.map((n) => [n.id, n.type, n.cluster]).sort()).toEqual(
      [
        ["calib", "calibration", "uncategorized"],
        ["case-1", "investigation", "general"],
        ["laser", "kb_node", "doc-1"],
        ["litho", "equipment", "litho"],
        ["nikon", "equipment", "litho"],
        ["nxt", "equipment", "litho"],
        ["overrun", "error_code", "stage"],
        ["stage", "equipment", "nxt"],
      ].sort(),
    );
    expect(node(data, "laser")).toMatchObject({
      label: "Laser source",
      relevance: 1,
      metadata: {
        nodeType: "component",
        status: "approved",
        confidence: 0.92,
        documentId: "doc-1",
        sourceSection: "4.2 Illumination",
        summary: LONG_CONTENT.slice(0, 200),
      },
    });
    expect(node(data, "litho").metadata).toMatchObject({ nodeType: "category", summary: "Exposure tools" });
    expect(node(data, "case-1").metadata).toMatchObject({
      status: "active",
      confidence: 0.6,
      summary: "The stage loses its reference after a warm start.",
    });
  });

  it("joins only nodes it took, with the weight of each kind of edge", async () => {
    const data = await buildGraphData(ME);
    expect(data.edges.map((e) => `${e.source}>${e.target} ${e.type} ${e.weight}`).sort()).toEqual(
      [
        "litho>nxt parent_child 0.8",
        "nxt>stage parent_child 0.8",
        "litho>nikon parent_child 0.8",
        "laser>overrun causes 0.8", // confirmed by a person
        "overrun>calib related 0.5", // suggested by the model
        "laser>nxt categorized 0.4",
        "overrun>stage categorized 0.4",
        "case-1>overrun evidence 0.9",
        "case-1>laser related 0.5",
      ].sort(),
    );
  });

  it("counts each node's edges and grows it by 2 × log2(count + 1)", async () => {
    const data = await buildGraphData(ME);
    const sizes = Object.fromEntries(data.nodes.map((n) => [n.id, [n.metadata.connectionCount, n.size]]));
    expect(sizes).toEqual({
      litho: [2, 5 + 2 * Math.log2(3)],
      nxt: [3, 5 + 2 * Math.log2(4)],
      stage: [2, 5 + 2 * Math.log2(3)],
      nikon: [1, 5 + 2],
      laser: [3, 4 + 2 * Math.log2(4)],
      overrun: [4, 4 + 2 * Math.log2(5)],
      calib: [1, 4 + 2],
      "case-1": [2, 7 + 2 * Math.log2(3)],
    });
  });

  it("answers an empty graph for an empty space", async () => {
    expect(await buildGraphData(TEAM)).toEqual({ nodes: [expect.objectContaining({ id: "team-node" })], edges: [] });
    db.prepare("DELETE FROM kb_nodes WHERE org_id = ?").run(TEAM);
    expect(await buildGraphData(TEAM)).toEqual({ nodes: [], edges: [] });
  });
});

describe("the layout", () => {
  it.each([
    [0, 120],
    [100, 140],
    [1000, 320],
    [5000, 320],
  ])("%i nodes are laid out in %i ticks", (nodes, ticks) => {
    expect(layoutTicks(nodes)).toBe(ticks);
  });

  it("fixes every node where the simulation left it, without touching the store's data", async () => {
    const data = await buildGraphData(ME);
    const laidOut = layOutGraph(data);
    expect(isLaidOut(laidOut.nodes)).toBe(true);
    for (const n of laidOut.nodes) expect([n.fx, n.fy, n.fz]).toEqual([n.x, n.y, n.z]);
    expect(new Set(laidOut.nodes.map((n) => `${n.x},${n.y},${n.z}`)).size).toBe(laidOut.nodes.length);
    expect(isLaidOut(data.nodes)).toBe(false);
    expect(laidOut.edges).toEqual(data.edges);
    expect(laidOut.edges.every((e) => typeof e.source === "string" && typeof e.target === "string")).toBe(true);
  });

  it("comes out the same when laid out in slices with the window answering in between, or where no worker can start", async () => {
    const data = await buildGraphData(ME);
    expect(await layOutGraphInSlices(data)).toEqual(layOutGraph(data));
    expect(typeof Worker).toBe("undefined");
    expect(await layOutGraphOffThread(data)).toEqual(layOutGraph(data));
  });

  it("puts every node where d3's force simulation with its own many-body force puts it", async () => {
    const data = shapeGraphData(syntheticRows(300));
    type Body = SimulationNode & { id: string };
    const bodies: Body[] = data.nodes.map((n) => ({ id: n.id }));
    forceSimulation(bodies, 3)
      .stop()
      .force("link", forceLink<Body, { source: string | Body; target: string | Body }>(data.edges.map((e) => ({ source: e.source, target: e.target }))).id((b) => b.id))
      .force("charge", forceManyBody())
      .force("center", forceCenter())
      .tick(layoutTicks(bodies.length));
    const laidOut = layOutGraph(data);
    const furthest = Math.max(...bodies.map((b) => Math.hypot(b.x!, b.y!, b.z!)));
    const apart = Math.max(...laidOut.nodes.map((n, i) => Math.hypot(n.x! - bodies[i].x!, n.y! - bodies[i].y!, n.z! - bodies[i].z!)));
    expect(furthest).toBeGreaterThan(100);
    expect(apart).toBeLessThan(furthest * 1e-6);
  });
});
