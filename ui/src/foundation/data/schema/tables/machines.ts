// Table declarations of machines, machine areas and knowledge indexes.
import { text, integer, real, boolean, jsonObject, jsonObjectWithoutDefault, jsonList, NOW } from "../columns";
import { table } from "../table";

export const equipment_registry = table("equipment_registry", {
  id: text({ key: true }),
  org_id: text(),
  equipment_key: text(),
  display_name: text(),
  machine_class: text(),
  aliases: jsonList(),
  possible_duplicate_of: text(),
  taught_version: integer({ default: 0 }),
  parent_key: text(),
  created_at: text({ default: NOW }),
  updated_at: text({ default: NOW }),
});

export const teaching_events = table("teaching_events", {
  id: text({ key: true }),
  org_id: text(),
  equipment_key: text(),
  document_id: text(),
  node_id: text(),
  kind: text({ values: ["answer", "correction", "dismissal", "identity", "scope", "fact", "skeleton"] }),
  payload: jsonObjectWithoutDefault(),
  context_version: integer({ default: 0 }),
  created_by: text(),
  created_at: text({ default: NOW }),
});

export const spine_slots = table("spine_slots", {
  id: text({ key: true }),
  org_id: text(),
  equipment_key: text(),
  parent_id: text(),
  title: text(),
  kind: text({ values: ["domain", "subsystem", "component", "mechanism"] }),
  origin: text({ values: ["prior", "document", "user"] }),
  coverage: text({ values: ["empty", "stub", "documented", "verified"], default: "empty" }),
  summary: text(),
  sort_order: integer({ default: 0 }),
  created_at: text({ default: NOW }),
  updated_at: text({ default: NOW }),
});

export const consolidation_jobs = table("consolidation_jobs", {
  id: text({ key: true }),
  org_id: text(),
  equipment_key: text(),
  document_id: text(),
  phase: text({ values: ["resolve", "merge", "link", "spine", "done"], default: "resolve" }),
  cursor: integer({ default: 0 }),
  status: text({ values: ["running", "completed", "failed"], default: "running" }),
  stats: jsonObject(),
  cost_usd: real({ default: 0 }),
  error: text(),
  started_at: text({ default: NOW }),
  completed_at: text(),
});

export const spine_ops_log = table("spine_ops_log", {
  id: text({ key: true }),
  org_id: text(),
  equipment_key: text(),
  op: text(),
  source: text({ values: ["bootstrap", "patch", "user", "attach"] }),
  applied: boolean({ default: true }),
  reject_reason: text(),
  created_at: text({ default: NOW }),
});

export const system_indexes = table("system_indexes", {
  id: text({ key: true }),
  org_id: text(),
  equipment_key: text(),
  display_name: text(),
  content_md: text({ default: "" }),
  version: integer({ default: 1 }),
  pinned_sections: jsonList(),
  stale: integer({ default: 0 }),
  updated_at: text({ default: NOW }),
  created_at: text({ default: NOW }),
});

export const knowledge_indexes = table("knowledge_indexes", {
  id: text({ key: true }),
  org_id: text(),
  equipment_key: text(),
  index_key: text(),
  parent_key: text(),
  title: text(),
  display_name: text(),
  content_md: text({ default: "" }),
  version: integer({ default: 1 }),
  pinned_sections: jsonList(),
  stale: integer({ default: 0 }),
  pending_additions_md: text(),
  updated_at: text({ default: NOW }),
  created_at: text({ default: NOW }),
});

export const vendors = table("vendors", {
  id: text({ key: true }),
  org_id: text(),
  name: text(),
  contact_info: jsonObject(),
  metadata: jsonObject(),
  contact_name: text(),
  contact_email: text(),
  website: text(),
  created_at: text({ default: NOW }),
});

export const equipment_models = table("equipment_models", {
  id: text({ key: true }),
  vendor_id: text(),
  ontology_node_id: text(),
  name: text(),
  model_number: text(),
  model_code: text(),
  category: text(),
  generation: text(),
  metadata: jsonObject(),
  created_at: text({ default: NOW }),
});

export const equipment_instances = table("equipment_instances", {
  id: text({ key: true }),
  model_id: text(),
  org_id: text(),
  tool_id: text(),
  serial_number: text(),
  location: text(),
  status: text({ values: ["active", "inactive", "maintenance", "decommissioned"], default: "active" }),
  metadata: jsonObject(),
  installed_at: text(),
  created_at: text({ default: NOW }),
});

export const equipment_events = table("equipment_events", {
  id: text({ key: true }),
  equipment_instance_id: text(),
  event_type: text({ values: ["error", "warning", "calibration", "pm_due", "metric"] }),
  event_code: text(),
  raw_data: text(),
  occurred_at: text(),
  created_at: text({ default: NOW }),
});
