// What the graph's store loads: the space's graph, built and laid out.
import type { GraphData } from "../foundation/stores/graphStore";
import { buildGraphData } from "./buildGraphData";
import { layOutGraph } from "./layout";

export const loadLaidOutGraph = async (space: string): Promise<GraphData> => layOutGraph(await buildGraphData(space));
