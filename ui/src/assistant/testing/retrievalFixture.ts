// One space for the retrieval tests: two machines, a small machine model
// linked across the causal types with links of every origin, three documents
// with structure maps, and five cases (one of them mapped). Rows go straight
// into the test's database copy.
import type { Database } from "better-sqlite3";

import { insertDocument, insertLink, insertNode, insertRow, ME } from "../../test/fixtures";

export const BW = "bw300";
export const PX = "px9";

export const DOCS = { manual: "d-manual", schematic: "d-schematic", datasheet: "d-datasheet" } as const;

export const CASES = {
  unmapped: "c-drift",
  mapped: "c-pressure",
  resolved: "c-night",
  beam: "c-beam",
  interlock: "c-interlock",
} as const;

export const SESSION = "s-chat";

/** The machine model: id, type, title, document, pages and the rest of the row. */
const NODES: [string, string, string, string | null, number | null, number | null, Record<string, unknown>?][] = [
  ["n-drift", "defect_class", "Stage drift", DOCS.manual, 12, 12],
  ["n-temp", "parameter", "Chiller temperature", DOCS.manual, 13, 13],
  ["n-chiller", "component", "Chiller", DOCS.manual, 13, 14],
  ["n-encoder", "component", "Stage encoder", DOCS.manual, 11, 11],
  ["n-err", "error_code", "E-4012 stage position error", DOCS.manual, 44, 44],
  ["n-laser", "component", "Interferometer laser", DOCS.manual, 20, 21],
  ["n-seal", "part", "Chamber door seal", DOCS.manual, 66, 66],
  ["n-vacloss", "defect_class", "Chamber vacuum loss", DOCS.manual, 64, 65],
  ["n-pressure", "signal", "Chamber pressure", DOCS.manual, 62, 62],
  ["n-gauge", "component", "Pirani gauge", DOCS.manual, 62, 63],
  ["n-pump", "component", "Turbo pump", DOCS.manual, 70, 72, { verified_by_user: 1 }],
  ["n-proc", "procedure", "Stage recalibration procedure", DOCS.manual, 10, 14],
  ["n-said", "expert_statement", "Stage drift is always the chiller", null, null, null, {
    metadata: { origin: "expert_statement", person: "Ana (service lead)", stated_on: "2024-03", equipment_key: BW, status: "unconfirmed" },
  }],
  ["n-lesson", "lesson", "Check the chiller flow before recalibrating the stage", null, null, null],
  ["n-px-drift", "defect_class", "Stage drift", DOCS.datasheet, 2, 2],
];

/** Links: id (their order), source, type, target, origin, page in the manual. */
const LINKS: [string, string, string, string, string, number | null][] = [
  ["l01", "n-temp", "causes", "n-drift", "extraction", 13],
  ["l02", "n-chiller", "controls", "n-temp", "extraction", 13],
  ["l03", "n-drift", "causes", "n-err", "extraction", 44],
  ["l04", "n-err", "depends_on", "n-encoder", "extraction", 44],
  ["l05", "n-drift", "measured_by", "n-encoder", "consolidation", null],
  ["l06", "n-laser", "causes", "n-encoder", "consolidation", null],
  ["l07", "n-seal", "mitigates", "n-vacloss", "extraction", 66],
  ["l08", "n-vacloss", "causes", "n-pressure", "extraction", 64],
  ["l09", "n-pressure", "measured_by", "n-gauge", "extraction", 62],
  ["l10", "n-pressure", "depends_on", "n-pump", "user", null],
  ["l11", "n-pump", "requires", "n-chiller", "rule", null],
  ["l12", "n-proc", "resolves", "n-drift", "extraction", 10],
  ["l13", "n-said", "references", "n-drift", "user", null],
];

const structureMap = (sections: [string, number, number, string][], identity?: Record<string, unknown>) => ({
  sections: sections.map(([title, page_start, page_end, kind]) => ({ title, page_start, page_end, kind })),
  ...(identity ? { identity } : {}),
});

/** The space's rows; the personal space and its user must be there already. */
export function seedRetrievalSpace(db: Database): void {
  insertRow(db, "equipment_registry", { id: "m-bw", org_id: ME, equipment_key: BW, display_name: "Beamwriter 300" });
  insertRow(db, "equipment_registry", { id: "m-px", org_id: ME, equipment_key: PX, display_name: "Phoenix 9" });

  insertDocument(db, {
    id: DOCS.manual,
    original_name: "BW300 Service Manual.pdf",
    equipment_key: BW,
    doc_kind: "manual",
    page_count: 120,
    extraction_state: "partial",
    deep_read_ranges: [[10, 14]],
    structure_map: structureMap(
      [
        ["Stage calibration", 10, 14, "procedure"],
        ["Error codes", 40, 55, "error_codes"],
        ["Vacuum system", 60, 80, "theory"],
      ],
      { vendor: "Zelt Test", model: "BW300" },
    ),
  });
  insertDocument(db, {
    id: DOCS.schematic,
    original_name: "BW300 Interlock Schematic.pdf",
    equipment_key: BW,
    doc_kind: "schematic",
    page_count: 4,
    structure_map: structureMap([["Interlock wiring", 1, 4, "schematic"]]),
  });
  insertDocument(db, {
    id: DOCS.datasheet,
    original_name: "Phoenix 9 Datasheet.pdf",
    equipment_key: PX,
    doc_kind: "datasheet",
    page_count: 2,
    structure_map: structureMap([["Specifications", 1, 2, "spec"]]),
  });

  for (const [id, node_type, title, document_id, source_page_start, source_page_end, rest] of NODES) {
    insertNode(db, { id, node_type, title, content: `${title}: as the manual describes it.`, document_id, source_page_start, source_page_end, status: "approved", ...rest });
  }
  for (const [id, source, type, target, origin, page] of LINKS) {
    insertLink(db, {
      id,
      source_node_id: source,
      target_node_id: target,
      link_type: type,
      origin,
      description: `${type} (${origin})`,
      source_document_id: page === null ? null : DOCS.manual,
      source_page: page,
    });
  }

  const caseRow = (id: string, title: string, row: Record<string, unknown>) =>
    insertRow(db, "investigations", { id, org_id: ME, title, created_by: ME, ...row });
  caseRow(CASES.unmapped, "Stage drift after service", {
    header: { equipment_key: BW, subsystem: "stage", generation: "Gen B", software_version: "5.1", symptom_signature: "stage drifts 4 nm per hour" },
    updated_at: "2025-01-10T10:00:00.000Z",
  });
  caseRow(CASES.mapped, "Chamber pressure rises overnight", {
    header: { equipment_key: BW, subsystem: "vacuum" },
    mechanism_map: {
      mechanisms: [
        { mechanism_class: "parameter", description: "A pressure setpoint too high", knowledge_needs: ["the setpoint"] },
        { mechanism_class: "layout_geometry", description: "The door seal sits crooked", knowledge_needs: [] },
        { mechanism_class: "temporal_scheduling", description: "The pump-down sequence is cut short", knowledge_needs: [] },
      ],
      mapped_at: "2025-01-11T09:00:00.000Z",
    },
    updated_at: "2025-01-11T09:00:00.000Z",
  });
  caseRow(CASES.resolved, "Stage drift at night", {
    status: "concluded",
    outcome: "confirmed",
    outcome_notes: "The chiller setpoint drifted at night; recalibrated the chiller.",
    hypothesis: "Chiller temperature swings",
    header: { equipment_key: BW, subsystem: "stage", generation: "Gen B", symptom_signature: "stage drift overnight", fix_held: "yes" },
    concluded_at: "2024-11-02T08:00:00.000Z",
    updated_at: "2024-11-02T08:00:00.000Z",
  });
  caseRow(CASES.beam, "Beam current drops after warm-up", {
    status: "concluded",
    outcome: "inconclusive",
    outcome_notes: "No cause found; the cathode was replaced anyway.",
    header: { equipment_key: PX, subsystem: "100%_beam", customer: "ACME_Fab" },
    updated_at: "2024-12-01T08:00:00.000Z",
  });
  caseRow(CASES.interlock, "Door interlock trips during load", { updated_at: "2024-12-20T08:00:00.000Z" });

  insertRow(db, "chat_sessions", { id: SESSION, user_id: ME, org_id: ME, title: "Stage drift" });
}

export { ME };
