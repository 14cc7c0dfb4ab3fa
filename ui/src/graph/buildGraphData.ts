// The graph of a space: its approved knowledge (no figures), its machines and
// its cases as nodes; the machine hierarchy, the knowledge links, each node's
// machine and the cases' links as weighted edges, only between nodes taken.
import {
  CATEGORIZED,
  PARENT_CHILD,
  type GraphData,
  type GraphEdge,
  type GraphNode,
  type GraphNodeType,
} from "../foundation/stores/graphStore";
import { readGraphRows, type GraphRows, type KnowledgeRow } from "./graphRows";
import { nextTurn } from "./nextTurn";

export const NODE_BASE_SIZE = { knowledge: 4, machine: 5, case: 7 } as const;
export const EDGE_WEIGHTS = {
  parentChild: 0.8,
  suggestedLink: 0.5,
  link: 0.8,
  categorized: 0.4,
  evidence: 0.9,
  otherCaseLink: 0.5,
} as const;

const orUndefined = <T>(value: T | null | undefined): T | undefined => (value === null ? undefined : value);
const textOr = (value: string | null | undefined): string | undefined => (value ? value : undefined);

const knowledgeType = (nodeType: string | null): GraphNodeType =>
  nodeType === "error_code" || nodeType === "calibration" ? nodeType : "kb_node";

function knowledgeNode(row: KnowledgeRow): GraphNode {
  return {
    id: row.id,
    label: row.title ?? "",
    type: knowledgeType(row.node_type),
    cluster: row.document_id || row.ontology_node_id || "uncategorized",
    size: NODE_BASE_SIZE.knowledge,
    relevance: 1,
    metadata: {
      nodeType: orUndefined(row.node_type),
      status: orUndefined(row.status),
      confidence: orUndefined(row.confidence),
      documentId: textOr(row.document_id),
      sourceSection: textOr(row.source_section),
      summary: textOr(row.summary),
      connectionCount: 0,
    },
  };
}

/** The graph from the five reads: nodes, edges, connection counts and sizes. */
export function shapeGraphData(rows: GraphRows): GraphData {
  const nodes: GraphNode[] = rows.knowledge.map(knowledgeNode);
  for (const m of rows.machines) {
    nodes.push({
      id: m.id,
      label: m.name ?? "",
      type: "equipment",
      cluster: m.parent_id || m.id,
      size: NODE_BASE_SIZE.machine,
      relevance: 1,
      metadata: { nodeType: orUndefined(m.node_type), summary: textOr(m.summary), connectionCount: 0 },
    });
  }
  for (const c of rows.cases) {
    nodes.push({
      id: c.id,
      label: c.title ?? "",
      type: "investigation",
      cluster: c.equipment_instance_id || "general",
      size: NODE_BASE_SIZE.case,
      relevance: 1,
      metadata: { status: orUndefined(c.status), confidence: orUndefined(c.confidence), summary: textOr(c.summary), connectionCount: 0 },
    });
  }

  const byId = new Map(nodes.map((n) => [n.id, n]));
  const edges: GraphEdge[] = [];
  const join = (source: string | null, target: string | null, type: string, weight: number) => {
    if (source && target && byId.has(source) && byId.has(target)) edges.push({ source, target, type, weight });
  };
  for (const m of rows.machines) join(m.parent_id, m.id, PARENT_CHILD, EDGE_WEIGHTS.parentChild);
  for (const l of rows.links)
    join(l.source_node_id, l.target_node_id, l.link_type ?? "related", l.ai_suggested ? EDGE_WEIGHTS.suggestedLink : EDGE_WEIGHTS.link);
  for (const k of rows.knowledge) join(k.id, k.ontology_node_id, CATEGORIZED, EDGE_WEIGHTS.categorized);
  for (const cl of rows.caseLinks) {
    const role = cl.link_role ?? "related";
    join(cl.investigation_id, cl.entity_id, role, role === "evidence" ? EDGE_WEIGHTS.evidence : EDGE_WEIGHTS.otherCaseLink);
  }

  for (const e of edges) {
    byId.get(e.source)!.metadata.connectionCount++;
    byId.get(e.target)!.metadata.connectionCount++;
  }
  for (const n of nodes) n.size += 2 * Math.log2(n.metadata.connectionCount + 1);
  return { nodes, edges };
}

export async function buildGraphData(space: string): Promise<GraphData> {
  const rows = await readGraphRows(space);
  // The last answer's rows and the shaping would otherwise make one long task.
  await nextTurn();
  return shapeGraphData(rows);
}
