// What the graph's store loads: the space's graph, built and laid out (in a
// worker, so the window keeps answering while a large space is arranged).
import type { GraphData } from "../foundation/stores/graphStore";
import { buildGraphData } from "./buildGraphData";
import { layOutGraphOffThread } from "./layout";
import { nextTurn } from "./nextTurn";

export async function loadLaidOutGraph(space: string): Promise<GraphData> {
  const data = await buildGraphData(space);
  // Shaping and handing the graph to the worker are each a task of their own.
  await nextTurn();
  return layOutGraphOffThread(data);
}
