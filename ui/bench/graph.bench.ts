// The knowledge graph's load without the database: shaping a 5,000-node
// space (about 12,500 edges) into the graph, and the fixed pre-layout of
// 1,000 and 5,000 nodes (320 ticks each), in the slices the window's loader
// runs it in. The baselines are the least the same work must do: copying the
// rows into plain objects, and the layout's link force alone, without the
// many-body repulsion.
import { forceCenter, forceLink, forceSimulation, type SimulationNode } from "d3-force-3d";
import { bench, describe } from "vitest";

import { shapeGraphData } from "../src/graph/buildGraphData";
import { layOutGraphInSlices, layoutTicks } from "../src/graph/layout";
import { syntheticRows } from "../src/graph/testing/syntheticRows";

const rows5000 = syntheticRows(5000);
const graph1000 = shapeGraphData(syntheticRows(1000));
const graph5000 = shapeGraphData(rows5000);

describe(`shaping ${graph5000.nodes.length} nodes and ${graph5000.edges.length} edges`, () => {
  bench("shapeGraphData", () => void shapeGraphData(rows5000), { time: 2000 });
  bench("baseline: rows copied into plain objects", () => {
    const copied = [...rows5000.knowledge, ...rows5000.machines].map((r) => ({ ...r }));
    const edges = rows5000.links.map((l) => ({ source: l.source_node_id, target: l.target_node_id }));
    void [copied, edges];
  }, { time: 2000 });
});

function linkForceOnly(graph: typeof graph1000): void {
  type Body = SimulationNode & { id: string };
  const bodies: Body[] = graph.nodes.map((n) => ({ id: n.id }));
  const links = graph.edges.map((e) => ({ source: e.source, target: e.target }));
  forceSimulation(bodies, 3)
    .stop()
    .force("link", forceLink<Body, { source: string | Body; target: string | Body }>(links).id((b) => b.id))
    .force("center", forceCenter())
    .tick(layoutTicks(graph.nodes.length));
}

for (const graph of [graph1000, graph5000]) {
  describe(`the pre-layout of ${graph.nodes.length} nodes and ${graph.edges.length} edges (${layoutTicks(graph.nodes.length)} ticks)`, () => {
    // Each run takes seconds: no warm-up runs, two measured ones. The sliced
    // layout lets the bench's worker answer its runner in between; held for a
    // whole 5,000-node layout, the worker misses the runner's time limit.
    const runs = { iterations: 2, time: 0, warmupIterations: 0, warmupTime: 0 };
    bench("layOutGraphInSlices", async () => void (await layOutGraphInSlices(graph)), runs);
    bench("baseline: the link force alone", () => linkForceOnly(graph), runs);
  });
}
