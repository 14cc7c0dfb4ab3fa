// What the graph's store loads: the space's graph, built and laid out (in a
// worker, so the window keeps answering while a large space is arranged).
import type { GraphData } from "../foundation/stores/graphStore";
import { buildGraphData } from "./buildGraphData";
import { layOutGraphOffThread } from "./layout";

export const loadLaidOutGraph = async (space: string): Promise<GraphData> => layOutGraphOffThread(await buildGraphData(space));
