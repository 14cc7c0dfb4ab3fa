// The graph's layout, worked out once per load without drawing: a 3-D force
// simulation (links by node id, many-body repulsion, centring) run for a
// number of ticks that grows with the graph, then every node fixed where it
// stopped, so the view shows a still picture at once and never simulates.
import { forceCenter, forceLink, forceManyBody, forceSimulation, type Simulation, type SimulationNode } from "d3-force-3d";

import type { GraphData, GraphNode } from "../foundation/stores/graphStore";

export const MIN_LAYOUT_TICKS = 120;
export const MAX_LAYOUT_TICKS = 320;
/** How long the layout holds the page's script thread before letting the window answer again. */
export const LAYOUT_SLICE_MS = 12;

export const layoutTicks = (nodeCount: number): number =>
  Math.min(MAX_LAYOUT_TICKS, Math.max(MIN_LAYOUT_TICKS, Math.ceil(Math.sqrt(nodeCount) * 14)));

type Body = SimulationNode & { id: string };

function simulationOf(data: GraphData): { simulation: Simulation<Body>; bodies: Body[] } {
  const bodies: Body[] = data.nodes.map((n) => ({ id: n.id }));
  // The simulation replaces each link's ends with the bodies, so it gets links of its own.
  const links = data.edges.map((e) => ({ source: e.source, target: e.target }));
  const simulation = forceSimulation(bodies, 3)
    .stop()
    .force("link", forceLink<Body, { source: string | Body; target: string | Body }>(links).id((b) => b.id))
    .force("charge", forceManyBody())
    .force("center", forceCenter());
  return { simulation, bodies };
}

function fixedWhereTheyStopped(data: GraphData, bodies: readonly Body[]): GraphData {
  const nodes: GraphNode[] = data.nodes.map((n, i) => {
    const { x = 0, y = 0, z = 0 } = bodies[i];
    return { ...n, x, y, z, fx: x, fy: y, fz: z };
  });
  return { nodes, edges: data.edges };
}

/** The same graph with every node's position (x, y, z) and fixed position (fx, fy, fz) set; the given data is left as it was. */
export function layOutGraph(data: GraphData, ticks = layoutTicks(data.nodes.length)): GraphData {
  const { simulation, bodies } = simulationOf(data);
  simulation.tick(ticks);
  return fixedWhereTheyStopped(data, bodies);
}

const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * The same layout, tick for tick, in slices of about 12 ms with the window
 * answering in between: a large space takes seconds to lay out, and the
 * window must not freeze meanwhile.
 */
export async function layOutGraphInSlices(data: GraphData, ticks = layoutTicks(data.nodes.length)): Promise<GraphData> {
  const { simulation, bodies } = simulationOf(data);
  for (let done = 0; done < ticks; ) {
    const sliceEnd = performance.now() + LAYOUT_SLICE_MS;
    do {
      simulation.tick();
      done++;
    } while (done < ticks && performance.now() < sliceEnd);
    if (done < ticks) await nextTurn();
  }
  return fixedWhereTheyStopped(data, bodies);
}

/** Whether every node has a fixed position (a graph from the store's loader always has). */
export const isLaidOut = (nodes: readonly GraphNode[]): boolean =>
  nodes.every((n) => Number.isFinite(n.fx) && Number.isFinite(n.fy) && Number.isFinite(n.fz));
