// Table declarations of the sync bookkeeping and history (the native side writes and reads them).
import { text, integer, json, NOW_ISO } from "../columns";
import { table } from "../table";

export const sync_tombstones = table("sync_tombstones", {
  table_name: text(),
  record_id: text(),
  deleted_at: text({ default: NOW_ISO }),
  machine_id: text(),
  carried: integer({ default: 0 }),
  space_id: text(),
}, { key: ["table_name", "record_id"] });

export const sync_moves = table("sync_moves", {
  table_name: text(),
  record_id: text(),
  from_space: text(),
  to_space: text(),
  space_name: text({ default: "" }),
  role: text({ default: "member" }),
  moved_at: text(),
  machine_id: text(),
}, { key: ["table_name", "record_id"] });

export const sync_seen = table("sync_seen", {
  table_name: text(),
  record_id: text(),
  ts: text(),
  space_id: text(),
}, { key: ["table_name", "record_id"] });

export const sync_conflicts = table("sync_conflicts", {
  id: text({ key: true }),
  table_name: text(),
  record_id: text(),
  kept: text({ values: ["local", "remote"] }),
  local_json: text(),
  remote_json: text(),
  remote_machine: text(),
  created_at: text({ default: NOW_ISO }),
  resolved_at: text(),
  space_id: text(),
  fields_json: text(),
}, { indexes: { idx_sync_conflicts_open: ["resolved_at", "created_at"] } });

export const sync_log = table("sync_log", {
  id: text({ key: true }),
  kind: text({ values: ["export", "import", "sync"] }),
  path: text(),
  peer_machine: text(),
  report_json: json(),
  created_at: text({ default: NOW_ISO }),
  space_id: text(),
}, { indexes: { idx_sync_log_created: ["created_at"] } });

export const versions = table("versions", {
  id: text({ key: true }),
  org_id: text(),
  kind: text({ values: ["file", "record"] }),
  table_name: text(),
  record_id: text(),
  path: text(),
  reason: text(),
  machine: text(),
  content: text(),
  size: integer({ default: 0 }),
  taken_at: text({ default: NOW_ISO }),
}, {
  indexes: {
    idx_versions_file: ["org_id", "kind", "path", "taken_at"],
    idx_versions_record: ["org_id", "kind", "table_name", "record_id", "taken_at"],
  },
});

export const deleted_records = table("deleted_records", {
  id: integer({ key: true, autoIncrement: true }),
  table_name: text(),
  record_id: text(),
  org_id: text(),
  row_json: text(),
  machine_id: text(),
  deleted_at: text({ default: NOW_ISO }),
}, {
  indexes: {
    idx_deleted_records_space: ["org_id", "deleted_at"],
    idx_deleted_records_record: ["table_name", "record_id"],
  },
});

export const sync_restores = table("sync_restores", {
  table_name: text(),
  record_id: text(),
  restored_at: text(),
  machine_id: text(),
  space_id: text(),
}, { key: ["table_name", "record_id"] });

export const deleted_case_chats = table("deleted_case_chats", {
  case_id: text(),
  chat_id: text(),
  deleted_at: text({ default: NOW_ISO }),
}, { indexes: { idx_deleted_case_chats_case: ["case_id"] } });
