// A small space for the graph's tests: a lithography category over one tool
// family and one tool model, a stage under the family, knowledge filed on
// them (with the records the graph leaves out), and one case linked to it.
import type { Database } from "better-sqlite3";

import { insertDocument, insertLink, insertNode, insertRow, ME, TEAM } from "../../test/fixtures";

export const LONG_CONTENT = "The laser source drifts when the chiller loop runs warm. ".repeat(8);

const machine = (db: Database, id: string, name: string, node_type: string, parent_id: string | null, extra: object = {}) =>
  insertRow(db, "ontology_nodes", { id, org_id: ME, name, node_type, parent_id, ...extra });

/** Seeds the personal space (and one team record) with the fixture; the team space's row must exist. */
export function seedGraphSpace(db: Database): void {
  machine(db, "litho", "Lithography", "category", null, { description: "Exposure tools" });
  machine(db, "nxt", "TWINSCAN NXT", "tool_family", "litho");
  machine(db, "stage", "Wafer stage", "subsystem", "nxt");
  machine(db, "nikon", "Nikon NSR", "tool_model", "litho");
  machine(db, "manual-root", "Operator manual", "document_root", null, { ontology_type: "document" });
  insertDocument(db, { id: "doc-1" });

  insertNode(db, {
    id: "laser", title: "Laser source", node_type: "component", status: "approved", confidence: 0.92,
    document_id: "doc-1", ontology_node_id: "nxt", source_section: "4.2 Illumination", content: LONG_CONTENT,
  });
  insertNode(db, { id: "overrun", title: "ERR-1042 stage overrun", node_type: "error_code", status: "approved", ontology_node_id: "stage" });
  insertNode(db, { id: "calib", title: "Stage calibration", node_type: "calibration", status: "edited" });
  insertNode(db, { id: "old", title: "Old laser note", node_type: "fact", status: "archived" });
  insertNode(db, { id: "figure", title: "Figure 3", node_type: "figure", status: "approved" });
  insertNode(db, { id: "draft", title: "Draft fact", node_type: "fact", status: "pending_review" });
  insertNode(db, { id: "team-node", org_id: TEAM, title: "Team laser", node_type: "fact", status: "approved" });

  insertLink(db, { id: "l1", source_node_id: "laser", target_node_id: "overrun", link_type: "causes", ai_suggested: false });
  insertLink(db, { id: "l2", source_node_id: "overrun", target_node_id: "calib", link_type: "related", ai_suggested: true });
  insertLink(db, { id: "l3", source_node_id: "laser", target_node_id: "old", link_type: "supersedes", ai_suggested: false });

  insertRow(db, "investigations", {
    id: "case-1", org_id: ME, title: "Stage overrun at night", hypothesis: "The stage loses its reference after a warm start.",
    confidence: 0.6, created_by: ME,
  });
  insertRow(db, "investigation_links", { investigation_id: "case-1", entity_type: "kb_node", entity_id: "overrun", link_role: "evidence" });
  insertRow(db, "investigation_links", { investigation_id: "case-1", entity_type: "kb_node", entity_id: "laser", link_role: "related" });
  insertRow(db, "investigation_links", { investigation_id: "case-1", entity_type: "kb_node", entity_id: "old", link_role: "subject" });
}
