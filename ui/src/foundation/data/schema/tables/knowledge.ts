// Table declarations of the knowledge: documents, nodes, links, the ontology, reading jobs.
import { text, integer, real, boolean, blob, jsonObject, jsonList, json, NOW } from "../columns";
import { table } from "../table";

export const ontology_nodes = table("ontology_nodes", {
  id: text({ key: true }),
  org_id: text(),
  parent_id: text(),
  name: text(),
  node_type: text({
    values: [
      "category", "vendor", "tool_family", "tool_model", "component", "subsystem", "sub_component",
      "calibration", "error_code", "process", "parameter", "document_root", "chapter", "section",
      "subsection",
    ],
  }),
  ontology_type: text({ values: ["equipment", "document"], default: "equipment" }),
  depth: integer({ default: 0 }),
  description: text(),
  metadata: jsonObject(),
  sort_order: integer({ default: 0 }),
  created_at: text({ default: NOW }),
  updated_at: text({ default: NOW }),
});

export const kb_documents = table("kb_documents", {
  id: text({ key: true }),
  org_id: text(),
  filename: text(),
  original_name: text(),
  mime_type: text(),
  file_path: text(),
  file_size: integer(),
  status: text({
    values: [
      "uploaded", "processing", "extracting", "extracted", "review_pending", "approved", "active", "failed",
    ],
    default: "uploaded",
  }),
  document_type: text(),
  ai_classification_confidence: real(),
  ontology_node_id: text(),
  uploaded_by: text(),
  added_by: text(),
  changed_by: text(),
  doc_kind: text({ values: ["manual", "slides", "screenshot", "schematic", "datasheet", "note"] }),
  file_hash: text(),
  page_count: integer(),
  structure_map: json(),
  skim_summary: text(),
  skim_model: text(),
  extraction_state: text({ values: ["none", "skimmed", "partial", "deep"], default: "none" }),
  deep_read_ranges: jsonList(),
  equipment_key: text(),
  skim_cache: json(),
  created_at: text({ default: NOW }),
  updated_at: text({ default: NOW }),
});

export const kb_nodes = table("kb_nodes", {
  id: text({ key: true }),
  org_id: text(),
  document_id: text(),
  issue_id: text(),
  source_page_start: integer(),
  source_page_end: integer(),
  source_section: text(),
  spine_slot_id: text(),
  consolidated_at: text(),
  merged_into: text(),
  aliases: jsonList(),
  parent_id: text(),
  sort_order: integer({ default: 0 }),
  ontology_node_id: text(),
  document_ontology_node_id: text(),
  source: text({
    values: [
      "document_extraction", "issue_resolution", "workspace", "manual_entry",
    ],
    default: "document_extraction",
  }),
  node_type: text({
    values: [
      "section", "subsection", "chapter", "component_description", "schematic", "cable_routing", "part",
      "assembly", "layout", "specification", "procedure", "error_code", "troubleshooting", "resolution",
      "root_cause", "prevention", "fact", "note", "table", "custom", "calibration", "maintenance",
      "principle", "warning", "reference_data", "component", "parameter", "process_condition", "subsystem",
      "sw_module", "signal", "defect_class", "lesson", "figure", "document_metadata", "expert_statement",
    ],
  }),
  title: text(),
  content: text(),
  content_format: text({ values: ["markdown", "table", "json", "image_ref"], default: "markdown" }),
  metadata: jsonObject(),
  confidence: real({ default: 0.8 }),
  status: text({
    values: [
      "pending_review", "approved", "rejected", "edited", "archived",
    ],
    default: "pending_review",
  }),
  reviewed_by: text(),
  reviewed_at: text(),
  added_by: text(),
  changed_by: text(),
  verified_by_user: boolean({ default: false }),
  last_taught_at: text(),
  taught_version: integer({ default: 0 }),
  version: integer({ default: 1 }),
  supersedes_id: text(),
  created_at: text({ default: NOW }),
  updated_at: text({ default: NOW }),
});

export const kb_extraction_jobs = table("kb_extraction_jobs", {
  id: text({ key: true }),
  org_id: text(),
  document_id: text(),
  triggered_by: text(),
  status: text({
    values: [
      "queued", "processing", "classifying", "extracting", "storing", "extracted", "review_pending",
      "completed", "done", "failed", "interrupted", "waiting",
    ],
    default: "queued",
  }),
  progress: real({ default: 0 }),
  current_section: text(),
  error_message: text(),
  nodes_extracted: integer({ default: 0 }),
  nodes_approved: integer({ default: 0 }),
  nodes_rejected: integer({ default: 0 }),
  nodes_pending: integer({ default: 0 }),
  estimated_cost: text(),
  actual_cost: text(),
  steps: jsonList(),
  started_at: text(),
  completed_at: text(),
  created_at: text({ default: NOW }),
});

export const kb_embeddings = table("kb_embeddings", {
  id: text({ key: true }),
  node_id: text({ unique: true }),
  embedding: blob(),
  chunk_text: text(),
  chunk_index: integer({ default: 0 }),
  model: text({ default: "local-hash-384" }),
  created_at: text({ default: NOW }),
});

export const kb_links = table("kb_links", {
  id: text({ key: true }),
  source_node_id: text(),
  target_node_id: text(),
  link_type: text(),
  origin: text({ default: "legacy" }),
  ai_suggested: boolean({ default: true }),
  confirmed_by: text(),
  description: text(),
  source_document_id: text(),
  source_page: integer(),
  created_at: text({ default: NOW }),
});

export const pending_kb_links = table("pending_kb_links", {
  id: text({ key: true }),
  org_id: text(),
  document_id: text(),
  source_title: text(),
  target_title: text(),
  link_type: text(),
  section: text(),
  created_at: text({ default: NOW }),
  resolved_at: text(),
});

export const kb_reviews = table("kb_reviews", {
  id: text({ key: true }),
  node_id: text(),
  reviewer_id: text(),
  action: text({ values: ["approved", "rejected", "edited"] }),
  edit_diff: text(),
  notes: text(),
  created_at: text({ default: NOW }),
});

export const inferred_files = table("inferred_files", {
  id: text({ key: true }),
  org_id: text(),
  equipment_id: text(),
  file_path: text(),
  title: text(),
  scope_level: text({ values: ["overview", "subsystem", "interaction", "chain", "detail"] }),
  content: text(),
  token_count: integer({ default: 0 }),
  references_to: jsonList(),
  source_node_ids: jsonList(),
  auto_generated: integer({ default: 1 }),
  approved_by: text(),
  approved_at: text(),
  created_at: text({ default: NOW }),
  updated_at: text({ default: NOW }),
});
