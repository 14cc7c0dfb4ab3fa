// Graph nodes and edges written out by hand for the graph's tests.
import type { GraphEdge, GraphNode } from "../foundation/stores/graphStore";

export const graphNode = (
  id: string,
  label: string,
  type: GraphNode["type"],
  metadata: Partial<GraphNode["metadata"]> = {},
): GraphNode => ({
  id,
  label,
  type,
  cluster: id,
  size: 4,
  relevance: 1,
  metadata: { connectionCount: 0, ...metadata },
});

export const graphEdge = (source: string, target: string, type: string, weight = 0.5): GraphEdge => ({ source, target, type, weight });
