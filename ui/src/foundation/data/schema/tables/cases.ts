// Table declarations of cases and chats.
import { text, integer, real, jsonObject, jsonList, json, NOW } from "../columns";
import { table } from "../table";

export const investigations = table("investigations", {
  id: text({ key: true }),
  org_id: text(),
  title: text(),
  status: text({ values: ["active", "concluded", "confirmed", "refuted"], default: "active" }),
  hypothesis: text(),
  confidence: real(),
  reasoning_chain: text(),
  evidence: text(),
  suggested_steps: text(),
  outcome: text({ values: ["confirmed", "refuted", "inconclusive", "partial"] }),
  outcome_notes: text(),
  mechanism_map: json(),
  hypothesis_class_history: jsonList(),
  parent_id: text(),
  custom_sections: json(),
  gate_log: jsonList(),
  header: jsonObject(),
  calibration: text(),
  triggered_by: text({ values: ["user", "proactive", "pattern_alert"], default: "user" }),
  equipment_instance_id: text(),
  created_by: text(),
  added_by: text(),
  changed_by: text(),
  created_at: text({ default: NOW }),
  concluded_at: text(),
  updated_at: text({ default: NOW }),
});

export const investigation_links = table("investigation_links", {
  investigation_id: text(),
  entity_type: text({ values: ["issue", "kb_node", "feature_request", "equipment_instance"] }),
  entity_id: text(),
  link_role: text({ values: ["evidence", "subject", "outcome", "related"] }),
}, { key: ["investigation_id", "entity_type", "entity_id"] });

export const chat_sessions = table("chat_sessions", {
  id: text({ key: true }),
  user_id: text(),
  org_id: text(),
  title: text(),
  investigation_id: text(),
  equipment_key: text(),
  total_cost: real({ default: 0 }),
  tool_calls: integer({ default: 0 }),
  model_mode: text({ values: ["quick", "standard", "deep"], default: "standard" }),
  recap: text(),
  recap_dismissed_at: text(),
  pinned_results: jsonList(),
  frame: text({ default: "" }),
  space_id: text(),
  created_at: text({ default: NOW }),
  updated_at: text({ default: NOW }),
});

export const chat_attachments = table("chat_attachments", {
  id: text({ key: true }),
  session_id: text(),
  message_id: text(),
  filename: text(),
  mime_type: text(),
  size_bytes: integer(),
  storage_path: text(),
  processed_format: text({ values: ["image", "document", "mineru_mixed"], default: "image" }),
  extraction_status: text({ values: ["ready", "extracting", "failed"], default: "ready" }),
  processed_payload: text(),
  extraction_error: text(),
  estimated_input_tokens: integer({ default: 0 }),
  created_at: text({ default: NOW }),
});

export const chat_session_summaries = table("chat_session_summaries", {
  session_id: text({ key: true }),
  up_to_message_id: text(),
  summary_text: text(),
  generated_at: text({ default: NOW }),
});

export const chat_messages = table("chat_messages", {
  id: text({ key: true }),
  session_id: text(),
  role: text({ values: ["user", "assistant", "tool_result"] }),
  content: text(),
  tool_calls: json(),
  tool_results: text(),
  citations: json(),
  cost: real({ default: 0 }),
  input_tokens: integer(),
  output_tokens: integer(),
  cache_read_tokens: integer(),
  cache_creation_tokens: integer(),
  model: text(),
  created_at: text({ default: NOW }),
});
