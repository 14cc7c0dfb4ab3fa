/*
 * Turns the export and import reports into JSON. The declared builders add members in a fixed
 * order and are the common source of both outputs: the `_to_json` functions sort the keys of that
 * object, while the `_to_text` functions dump it as it stands. A new report member therefore has
 * to be added in the declared builder alone, at the place where stored text should show it.
 */
#include "sync/space/sync_reports.h"

namespace zelt::sync {

namespace {

// Works for counts and for lists of strings, since V only has to be assignable to a Json value. An
// empty map gives an empty object, not null.
template <class V>
Json map_json(const std::map<std::string, V>& map) {
  Json out = Json::object();
  for (const auto& [name, value] : map) out[name] = value;
  return out;
}

Json bundle_json(const BundleInfo& b) {
  Json out = Json::object();
  out["format"] = b.format;
  out["app_version"] = b.app_version;
  out["org_id"] = b.org_id;
  out["machine_id"] = b.machine_id;
  out["machine_name"] = b.machine_name;
  out["exported_at"] = b.exported_at;
  return out;
}

}  // namespace

// Used for each table's entry in an import report, where all four counts are written even when
// they are 0.
Json table_counts_json(const TableCounts& c) {
  Json out = Json::object();
  out["inserted"] = c.inserted;
  out["updated"] = c.updated;
  out["unchanged"] = c.unchanged;
  out["kept_local"] = c.kept_local;
  return out;
}

// The first eight members are written for every row, and the last three depend on their values. A
// row with no known author and no findings therefore ends at `machine`.
Json change_row_json(const ChangeRow& r) {
  Json out = Json::object();
  out["kind"] = r.kind;
  out["group"] = r.group;
  out["table"] = r.table;
  out["id"] = r.id;
  out["title"] = r.title;
  out["noun"] = r.noun;
  out["detail"] = r.detail;
  // Unlike `by`, this member stays in the object as null when unknown, so a reader can rely on the
  // key being there.
  out["machine"] = r.machine ? Json(*r.machine) : Json(nullptr);
  if (r.by) out["by"] = *r.by;
  if (r.findings_added != 0) out["findings_added"] = r.findings_added;
  if (!r.findings_by.empty()) out["findings_by"] = map_json(r.findings_by);
  return out;
}

// The order of these assignments is the member order of the stored text, so moving a line changes
// that text but not the sorted object.
Json export_report_declared_json(const ExportReport& r) {
  Json out = Json::object();
  out["records"] = r.records;
  out["per_table"] = map_json(r.per_table);
  out["tombstones"] = r.tombstones;
  out["documents"] = r.documents;
  out["figures"] = r.figures;
  out["attachments"] = r.attachments;
  out["workspace_files"] = r.workspace_files;
  out["workspace_removed"] = r.workspace_removed;
  out["stale_removed"] = r.stale_removed;
  out["slots_pruned"] = r.slots_pruned;
  out["moves"] = r.moves;
  out["bytes"] = r.bytes;
  out["missing_files"] = r.missing_files;
  out["exported_at"] = r.exported_at;
  out["duration_ms"] = r.duration_ms;
  return out;
}

// Leaves out `started`, `awaited_references` and `rekeyed_slots`, which serve the running import
// only. Apart from `knowledge_by`, every member is written even when it is zero or empty.
Json import_report_declared_json(const ImportReport& r) {
  Json out = Json::object();
  out["bundle"] = bundle_json(r.bundle);
  out["inserted"] = r.inserted;
  out["updated"] = r.updated;
  out["unchanged"] = r.unchanged;
  out["kept_local"] = r.kept_local;
  out["skipped_deleted"] = r.skipped_deleted;
  out["conflicts"] = r.conflicts;
  Json per_table = Json::object();
  // The values are structs, which map_json cannot assign to Json, so each is converted first.
  for (const auto& [name, counts] : r.per_table) per_table[name] = table_counts_json(counts);
  out["per_table"] = std::move(per_table);
  out["tombstones_applied"] = r.tombstones_applied;
  out["tombstones_stored"] = r.tombstones_stored;
  out["edits_kept_over_delete"] = r.edits_kept_over_delete;
  out["documents_copied"] = r.documents_copied;
  out["figures_copied"] = r.figures_copied;
  out["attachments_copied"] = r.attachments_copied;
  out["files_present"] = r.files_present;
  out["workspace_added"] = r.workspace_added;
  out["workspace_updated"] = r.workspace_updated;
  out["workspace_unchanged"] = r.workspace_unchanged;
  out["workspace_kept_both"] = r.workspace_kept_both;
  out["workspace_removed"] = r.workspace_removed;
  out["orphans_dropped"] = map_json(r.orphans_dropped);
  out["waiting_for_space"] = r.waiting_for_space;
  out["left_out_of_space"] = r.left_out_of_space;
  out["moved_here"] = r.moved_here;
  out["members_changed"] = r.members_changed;
  out["restores_applied"] = r.restores_applied;
  out["matched_by_key"] = map_json(r.matched_by_key);
  out["merged"] = r.merged;
  out["references_relaxed"] = r.references_relaxed;
  out["dropped_columns"] = map_json(r.dropped_columns);
  out["warnings"] = r.warnings;
  out["changed"] = r.changed;
  Json rows = Json::array();
  // Rows keep the order in which the import recorded them; sorting the keys of the report concerns
  // object members.
  for (const auto& row : r.rows) rows.push_back(change_row_json(row));
  out["rows"] = std::move(rows);
  // An absent key means that no counts were recorded, so readers must not expect an empty object
  // here.
  if (!r.knowledge_by.empty()) out["knowledge_by"] = map_json(r.knowledge_by);
  out["duration_ms"] = r.duration_ms;
  return out;
}

// Sorting is done on the finished object, so the declared builders need not care about name order.
Json export_report_to_json(const ExportReport& r) { return sort_keys(export_report_declared_json(r)); }
Json import_report_to_json(const ImportReport& r) { return sort_keys(import_report_declared_json(r)); }

std::string export_report_to_text(const ExportReport& r) { return dump_compact(export_report_declared_json(r)); }
std::string import_report_to_text(const ImportReport& r) { return dump_compact(import_report_declared_json(r)); }

}  // namespace zelt::sync
