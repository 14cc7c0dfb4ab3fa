// The knowledge graph's data: knowledge nodes, machines and cases as nodes,
// their links as edges. The store holds it; the graph view draws it.

export type GraphNodeType = "kb_node" | "error_code" | "calibration" | "equipment" | "investigation";

export interface GraphNodeMetadata {
  /** The record's own node type (a knowledge node type, an ontology node type). */
  nodeType?: string;
  status?: string;
  confidence?: number;
  documentId?: string;
  sourceSection?: string;
  /** At most 200 characters. */
  summary?: string;
  /** The number of edges touching the node. */
  connectionCount: number;
}

export interface GraphNode {
  id: string;
  label: string;
  type: GraphNodeType;
  cluster: string;
  size: number;
  /** 0 to 1; 1 unless a filter is applied. */
  relevance: number;
  metadata: GraphNodeMetadata;
  x?: number;
  y?: number;
  z?: number;
  fx?: number;
  fy?: number;
  fz?: number;
}

export interface GraphEdge {
  source: string;
  target: string;
  /** A knowledge link type, "parent_child", "categorized", or a case link role. */
  type: string;
  weight: number;
}

export interface GraphData {
  nodes: GraphNode[];
  edges: GraphEdge[];
}

/** The edges between a machine and the machine under it, parent to child. */
export const PARENT_CHILD = "parent_child";
/** The edges from a knowledge node to the machine it belongs to. */
export const CATEGORIZED = "categorized";
