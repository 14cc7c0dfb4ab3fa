// The tabs the graph opens: its own, and the tab of a node's record.
import type { GraphNode } from "../foundation/stores/graphStore";
import { GRAPH_TAB_ID } from "../foundation/stores/graphStore";
import { useTabStore, type TabRequest } from "../foundation/stores/tabStore";

export const GRAPH_TAB: TabRequest = { id: GRAPH_TAB_ID, type: "knowledge-graph", title: "Knowledge Graph" };

export function openGraphTab(): void {
  useTabStore.getState().openTab(GRAPH_TAB);
}

/** A knowledge node, error code or calibration opens as a node tab; a machine as its ontology tab; a case as the case. */
export function nodeTabRequest(node: Pick<GraphNode, "id" | "type" | "label">): TabRequest {
  const title = node.label;
  switch (node.type) {
    case "equipment":
      return { id: `ontology-${node.id}`, type: "ontology-node", entityId: node.id, title };
    case "investigation":
      return { id: `investigation-${node.id}`, type: "investigation", entityId: node.id, title };
    default:
      return { id: `kb-node-${node.id}`, type: "kb-node", entityId: node.id, title };
  }
}
