// A synthetic space of any size for the graph's benchmark: ten machines in
// two tool models, knowledge filed on their subsystems with about 1.5 links
// per node, and five cases with four links each.
import type { GraphRows, KnowledgeRow, LinkRow, MachineRow } from "../graphRows";

const TYPES = ["component", "error_code", "parameter", "procedure", "specification", "troubleshooting", "fact", "signal"];

export function syntheticRows(knowledge: number, linksPerNode = 1.5): GraphRows {
  const machines: MachineRow[] = [
    ["m0", null, "Lithography", "category"],
    ["m1", "m0", "TWINSCAN NXT:2000i", "tool_model"],
    ["m2", "m1", "Wafer stage", "subsystem"],
    ["m3", "m1", "Reticle stage", "subsystem"],
    ["m4", "m1", "Illumination", "subsystem"],
    ["m5", "m1", "Projection lens", "subsystem"],
    ["m6", null, "Etch", "category"],
    ["m7", "m6", "Kiyo F series", "tool_model"],
    ["m8", "m7", "RF generator", "subsystem"],
    ["m9", "m7", "ESC chuck", "subsystem"],
  ].map(([id, parent_id, name, node_type]) => ({ id: id!, parent_id, name: name!, node_type, summary: null }));
  const subsystems = ["m2", "m3", "m4", "m5", "m8", "m9"];
  const nodes: KnowledgeRow[] = Array.from({ length: knowledge }, (_, i) => ({
    id: `k${i}`,
    title: `Finding ${i}`,
    node_type: TYPES[i % TYPES.length],
    status: "approved",
    confidence: 0.8,
    document_id: `doc-${i % 3}`,
    ontology_node_id: subsystems[i % subsystems.length],
    source_section: `${(i % 9) + 1}.${(i % 5) + 1} Maintenance`,
    summary: "Seen on the line during the night shift; the reading stays within limits after the fix.",
  }));
  const links: LinkRow[] = Array.from({ length: Math.round(knowledge * linksPerNode) }, (_, j) => {
    const source = j % knowledge;
    return {
      source_node_id: `k${source}`,
      target_node_id: `k${(source + 1 + ((j * 37) % (knowledge - 1))) % knowledge}`,
      link_type: ["causes", "requires", "related", "depends_on"][j % 4],
      ai_suggested: j % 2 === 0,
    };
  });
  const cases = Array.from({ length: 5 }, (_, c) => ({
    id: `c${c}`,
    title: `Case ${c}`,
    status: "active",
    confidence: 0.5,
    equipment_instance_id: null,
    summary: null,
  }));
  const caseLinks = Array.from({ length: 20 }, (_, n) => ({
    investigation_id: `c${Math.floor(n / 4)}`,
    entity_id: `k${(n * 11 + 1) % knowledge}`,
    link_role: n % 4 < 3 ? "evidence" : "related",
  }));
  return { knowledge: nodes, machines, cases, links, caseLinks };
}
