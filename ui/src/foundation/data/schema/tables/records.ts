// Table declarations of logs and other records.
import { text, integer, boolean, jsonObject, NOW, NOW_ISO } from "../columns";
import { table } from "../table";

export const comments = table("comments", {
  id: text({ key: true }),
  entity_type: text({ values: ["issue", "feature_request", "kb_node"] }),
  entity_id: text(),
  author_id: text(),
  content: text(),
  is_ai_generated: boolean({ default: false }),
  metadata: jsonObject(),
  created_at: text({ default: NOW }),
  updated_at: text({ default: NOW }),
});

export const attachments = table("attachments", {
  id: text({ key: true }),
  entity_type: text({ values: ["issue", "feature_request", "kb_node", "comment"] }),
  entity_id: text(),
  filename: text(),
  file_path: text(),
  mime_type: text(),
  file_size: integer(),
  uploaded_by: text(),
  created_at: text({ default: NOW }),
});

export const ai_audit_log = table("ai_audit_log", {
  id: text({ key: true }),
  org_id: text(),
  user_id: text(),
  entity_type: text(),
  entity_id: text(),
  operation: text({ values: ["classify", "extract", "enrich", "diagnose", "generate_fr", "embed", "search_query"] }),
  model: text(),
  input_summary: text(),
  output_summary: text(),
  prompt_tokens: integer(),
  completion_tokens: integer(),
  latency_ms: integer(),
  cache_hit: boolean({ default: false }),
  created_at: text({ default: NOW }),
});

export const lookup_misses = table("lookup_misses", {
  id: text({ key: true }),
  org_id: text(),
  tool: text(),
  asked: text(),
  kind: text({ values: ["miss", "empty", "error"] }),
  message: text(),
  created_at: text({ default: NOW_ISO }),
});

export const sessions = table("sessions", {
  id: text({ key: true }),
  user_id: text(),
  token: text({ unique: true }),
  expires_at: text(),
  created_at: text({ default: NOW }),
});

export const audit_log = table("audit_log", {
  id: text({ key: true }),
  org_id: text(),
  user_id: text(),
  entity_type: text(),
  entity_id: text(),
  action: text(),
  diff: text(),
  created_at: text({ default: NOW }),
});
