// The graph's layout, worked out once per load without drawing: a 3-D force
// simulation (links by node id, many-body repulsion, centring) run for a
// number of ticks that grows with the graph, then every node fixed where it
// stopped, so the view shows a still picture at once and never simulates.
import { forceCenter, forceLink, forceManyBody, forceSimulation, type SimulationNode } from "d3-force-3d";

import type { GraphData, GraphNode } from "../foundation/stores/graphStore";

export const MIN_LAYOUT_TICKS = 120;
export const MAX_LAYOUT_TICKS = 320;

export const layoutTicks = (nodeCount: number): number =>
  Math.min(MAX_LAYOUT_TICKS, Math.max(MIN_LAYOUT_TICKS, Math.ceil(Math.sqrt(nodeCount) * 14)));

type Body = SimulationNode & { id: string };

/** The same graph with every node's position (x, y, z) and fixed position (fx, fy, fz) set; the given data is left as it was. */
export function layOutGraph(data: GraphData, ticks = layoutTicks(data.nodes.length)): GraphData {
  const bodies: Body[] = data.nodes.map((n) => ({ id: n.id }));
  // The simulation replaces each link's ends with the bodies, so it gets links of its own.
  const links = data.edges.map((e) => ({ source: e.source, target: e.target }));
  forceSimulation(bodies, 3)
    .stop()
    .force("link", forceLink<Body, { source: string | Body; target: string | Body }>(links).id((b) => b.id))
    .force("charge", forceManyBody())
    .force("center", forceCenter())
    .tick(ticks);
  const nodes: GraphNode[] = data.nodes.map((n, i) => {
    const { x = 0, y = 0, z = 0 } = bodies[i];
    return { ...n, x, y, z, fx: x, fy: y, fz: z };
  });
  return { nodes, edges: data.edges };
}

/** Whether every node has a fixed position (a graph from the store's loader always has). */
export const isLaidOut = (nodes: readonly GraphNode[]): boolean =>
  nodes.every((n) => Number.isFinite(n.fx) && Number.isFinite(n.fy) && Number.isFinite(n.fz));
