// show_graph: opens the Knowledge Graph tab for the user, centred on a node
// or highlighting a topic.
import { useGraphStore } from "../../foundation/stores/graphStore";
import { openGraphTab } from "../../graph/graphTabs";
import { toolSuccess } from "../tools/results";
import type { ToolArguments, ToolResult } from "../tools/types";
import { textArgument } from "./toolArguments";

const NAME = "show_graph";

export async function showGraph(args: ToolArguments): Promise<ToolResult> {
  const query = textArgument(args.query);
  const centerId = textArgument(args.center_node_id);
  const graph = useGraphStore.getState();
  await graph.loadGraph();
  if (centerId) graph.selectNode(centerId);
  else if (query) graph.setSearchQuery(query);
  openGraphTab();
  return toolSuccess(NAME, { opened: true, query: query || null, centerId: centerId || null });
}
