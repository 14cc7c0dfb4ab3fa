// Table declarations of workflows, labels and reference lists.
import { text, integer, boolean, json, NOW } from "../columns";
import { table } from "../table";

export const workflow_definitions = table("workflow_definitions", {
  id: text({ key: true }),
  org_id: text(),
  entity_type: text({ values: ["issue", "feature_request"] }),
  name: text(),
  description: text(),
  is_default: boolean({ default: false }),
  created_at: text({ default: NOW }),
});

export const workflow_steps = table("workflow_steps", {
  id: text({ key: true }),
  workflow_id: text(),
  name: text(),
  slug: text(),
  status: text(),
  color: text(),
  sort_order: integer({ default: 0 }),
  is_initial: boolean({ default: false }),
  is_terminal: boolean({ default: false }),
});

export const workflow_transitions = table("workflow_transitions", {
  id: text({ key: true }),
  workflow_id: text(),
  from_step_id: text(),
  to_step_id: text(),
  label: text(),
});

export const labels = table("labels", {
  id: text({ key: true }),
  org_id: text(),
  entity_type: text({ values: ["issue", "feature_request", "both"], default: "both" }),
  name: text(),
  color: text({ default: "#6b7280" }),
  group_name: text(),
  created_at: text({ default: NOW }),
});

export const categories = table("categories", {
  id: text({ key: true }),
  org_id: text(),
  entity_type: text({ values: ["issue", "feature_request"] }),
  name: text(),
  description: text(),
  sort_order: integer({ default: 0 }),
  created_at: text({ default: NOW }),
});

export const severities = table("severities", {
  id: text({ key: true }),
  org_id: text(),
  name: text({ values: ["critical", "high", "medium", "low", "major", "minor", "cosmetic"] }),
  level: integer(),
  color: text(),
  description: text(),
  sla_hours: integer(),
});

export const workflow_profiles = table("workflow_profiles", {
  id: text({ key: true }),
  org_id: text(),
  scope: text({ values: ["org", "user"] }),
  owner_user_id: text(),
  name: text(),
  profile_json: json(),
  is_active: integer({ default: 0 }),
  created_at: text({ default: NOW }),
  updated_at: text({ default: NOW }),
});
