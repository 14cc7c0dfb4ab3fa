// The knowledge graph's load without the database: shaping a 5,000-node
// space (about 12,500 edges) into the graph, and the fixed pre-layout of
// 1,000 and 5,000 nodes (320 ticks each) as the window runs it: the layout's
// worker with the repulsion shared among as many helper threads as the
// window starts on this machine, and on one thread alone.
// The baselines are the least the same work must do (copying the rows into
// plain objects; the layout's link force alone, without the many-body
// repulsion) and, for the layout, d3's simulation with its own many-body
// force, which the layout ran on before.
import { availableParallelism } from "node:os";

import { forceCenter, forceLink, forceManyBody, forceSimulation, type SimulationNode } from "d3-force-3d";
import { afterAll, bench, describe } from "vitest";

import { shapeGraphData } from "../src/graph/buildGraphData";
import { layOutGraph, layoutInputOf, layoutTicks } from "../src/graph/layout";
import { repulsionHelpers } from "../src/graph/layout/offThread";
import { simulateLayoutShared } from "../src/graph/layout/sharedLayout";
import { syntheticRows } from "../src/graph/testing/syntheticRows";
import { startRepulsionThreads } from "./support/repulsionThreads";

const helperCount = repulsionHelpers(availableParallelism());
const threads = await startRepulsionThreads(helperCount);
afterAll(() => threads.stop());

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

function d3Simulation(graph: typeof graph1000, manyBody: boolean): void {
  type Body = SimulationNode & { id: string };
  const bodies: Body[] = graph.nodes.map((n) => ({ id: n.id }));
  const links = graph.edges.map((e) => ({ source: e.source, target: e.target }));
  const simulation = forceSimulation(bodies, 3)
    .stop()
    .force("link", forceLink<Body, { source: string | Body; target: string | Body }>(links).id((b) => b.id))
    .force("center", forceCenter());
  if (manyBody) simulation.force("charge", forceManyBody());
  simulation.tick(layoutTicks(graph.nodes.length));
}

for (const graph of [graph1000, graph5000]) {
  describe(`the pre-layout of ${graph.nodes.length} nodes and ${graph.edges.length} edges (${layoutTicks(graph.nodes.length)} ticks)`, () => {
    // Each run takes up to seconds: no warm-up runs, a few measured ones.
    const runs = { iterations: 3, time: 0, warmupIterations: 1, warmupTime: 0 };
    bench(`the window's layout: the worker and ${helperCount} helpers (${availableParallelism()} cores)`, async () => {
      void (await simulateLayoutShared(layoutInputOf(graph), layoutTicks(graph.nodes.length), threads.helpers));
    }, runs);
    bench("the layout on one thread", () => void layOutGraph(graph), runs);
    bench("baseline: the link force alone", () => d3Simulation(graph, false), runs);
    bench("before: d3's simulation with its many-body force", () => d3Simulation(graph, true), { ...runs, iterations: 1, warmupIterations: 0 });
  });
}
