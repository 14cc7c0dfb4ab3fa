// Laying out a graph on the page's own thread: the simulation's input made
// from the graph, its answer fixed into the nodes, and the whole run at once
// or in slices that let the window answer in between.
import type { GraphData, GraphNode } from "../../foundation/stores/graphStore";
import { nextTurn } from "../nextTurn";
import { ForceLayout, simulateLayout, type LayoutInput } from "./forceLayout";

export const MIN_LAYOUT_TICKS = 120;
export const MAX_LAYOUT_TICKS = 320;
/** How long the layout holds the page's script thread, where it has no worker, before letting the window answer again. */
export const LAYOUT_SLICE_MS = 12;

export const layoutTicks = (nodeCount: number): number =>
  Math.min(MAX_LAYOUT_TICKS, Math.max(MIN_LAYOUT_TICKS, Math.ceil(Math.sqrt(nodeCount) * 14)));

/** The graph as the simulation reads it: nodes by their place in the list, links by their ends' places. */
export function layoutInputOf(data: GraphData): LayoutInput {
  const place = new Map<string, number>();
  data.nodes.forEach((n, i) => place.set(n.id, i));
  const sources: number[] = [];
  const targets: number[] = [];
  for (const e of data.edges) {
    const s = place.get(e.source), t = place.get(e.target);
    if (s === undefined || t === undefined) continue;
    sources.push(s);
    targets.push(t);
  }
  return { count: data.nodes.length, sources: Int32Array.from(sources), targets: Int32Array.from(targets) };
}

/** The same graph with every node's position (x, y, z) and fixed position (fx, fy, fz) set from the simulation's. */
export function fixedAt(data: GraphData, positions: Float64Array): GraphData {
  const nodes: GraphNode[] = data.nodes.map((n, i) => {
    const x = positions[3 * i], y = positions[3 * i + 1], z = positions[3 * i + 2];
    return { ...n, x, y, z, fx: x, fy: y, fz: z };
  });
  return { nodes, edges: data.edges };
}

/** The laid-out graph, at once on this thread; the given data is left as it was. */
export function layOutGraph(data: GraphData, ticks = layoutTicks(data.nodes.length)): GraphData {
  return fixedAt(data, simulateLayout(layoutInputOf(data), ticks));
}

/**
 * The same layout, tick for tick, on this thread in slices of about 12 ms
 * with the window answering in between: for a page without workers.
 */
export async function layOutGraphInSlices(data: GraphData, ticks = layoutTicks(data.nodes.length)): Promise<GraphData> {
  const layout = new ForceLayout(layoutInputOf(data));
  for (let done = 0; done < ticks; ) {
    const sliceEnd = performance.now() + LAYOUT_SLICE_MS;
    do {
      layout.tick();
      done++;
    } while (done < ticks && performance.now() < sliceEnd);
    if (done < ticks) await nextTurn();
  }
  return fixedAt(data, layout.positions);
}

/** Whether every node has a fixed position (a graph from the store's loader always has). */
export const isLaidOut = (nodes: readonly GraphNode[]): boolean =>
  nodes.every((n) => Number.isFinite(n.fx) && Number.isFinite(n.fy) && Number.isFinite(n.fz));

