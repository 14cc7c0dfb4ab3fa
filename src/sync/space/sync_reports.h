#pragma once
// What an export and an import did. Each report leaves the engine as a JSON
// object with its members in ascending name order (`..._to_json`), and is also
// stored as JSON text with the members in declaration order (`..._to_text`).
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/json.h"

namespace zelt::sync {

using Count = std::uint64_t;

struct ExportReport {
  Count records = 0;
  std::map<std::string, Count> per_table;
  Count tombstones = 0;
  Count documents = 0;
  Count figures = 0;
  Count attachments = 0;
  Count workspace_files = 0;
  Count workspace_removed = 0;
  Count stale_removed = 0;
  Count slots_pruned = 0;
  Count moves = 0;
  Count bytes = 0;
  std::vector<std::string> missing_files;
  std::string exported_at;
  Count duration_ms = 0;
};

struct TableCounts {
  Count inserted = 0;
  Count updated = 0;
  Count unchanged = 0;
  Count kept_local = 0;
};

// The incoming tree's manifest as the report shows it.
struct BundleInfo {
  std::uint32_t format = 0;
  std::string app_version;
  std::string org_id;
  std::string machine_id;
  std::string machine_name;
  std::string exported_at;
};

// One described change. `by` is written only when known, `findings_added` only
// when not 0, `findings_by` only when not empty; `machine` is null when unknown.
struct ChangeRow {
  std::string kind;
  std::string group;
  std::string table;
  std::string id;
  std::string title;
  std::string noun;
  std::string detail;
  std::optional<std::string> machine;
  std::optional<std::string> by;
  Count findings_added = 0;
  std::map<std::string, Count> findings_by;
};

struct ImportReport {
  BundleInfo bundle;
  Count inserted = 0;
  Count updated = 0;
  Count unchanged = 0;
  Count kept_local = 0;
  Count skipped_deleted = 0;
  Count conflicts = 0;
  std::map<std::string, TableCounts> per_table;
  Count tombstones_applied = 0;
  Count tombstones_stored = 0;
  Count edits_kept_over_delete = 0;
  Count documents_copied = 0;
  Count figures_copied = 0;
  Count attachments_copied = 0;
  Count files_present = 0;
  Count workspace_added = 0;
  Count workspace_updated = 0;
  Count workspace_unchanged = 0;
  Count workspace_kept_both = 0;
  Count workspace_removed = 0;
  std::map<std::string, Count> orphans_dropped;
  Count waiting_for_space = 0;
  Count left_out_of_space = 0;
  Count moved_here = 0;
  Count members_changed = 0;
  Count restores_applied = 0;
  std::map<std::string, Count> matched_by_key;
  Count merged = 0;
  Count references_relaxed = 0;
  std::map<std::string, std::vector<std::string>> dropped_columns;
  std::vector<std::string> warnings;
  bool changed = false;
  std::vector<ChangeRow> rows;
  std::map<std::string, Count> knowledge_by;  // written only when not empty
  Count duration_ms = 0;

  // When the import began (not a report member); duration_ms is measured from it.
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  // Live only for the import, never in the report's JSON: what waiting chats
  // need ("space:{id}", "case:{id}"), and the incoming spine-slot ids replaced
  // by a local twin's id (kept across tables so later tables follow them).
  std::set<std::string> awaited_references;
  std::unordered_map<std::string, std::string> rekeyed_slots;
};

// Members in declaration order.
Json table_counts_json(const TableCounts& counts);
Json change_row_json(const ChangeRow& row);
Json export_report_declared_json(const ExportReport& report);
Json import_report_declared_json(const ImportReport& report);

// The JSON objects that leave the engine: members in ascending name order.
Json export_report_to_json(const ExportReport& report);
Json import_report_to_json(const ImportReport& report);

// Compact JSON text with the members in declaration order (stored reports).
std::string export_report_to_text(const ExportReport& report);
std::string import_report_to_text(const ImportReport& report);

}  // namespace zelt::sync
