#include "sync/export/record_export.h"

#include <sys/stat.h>

#include <optional>
#include <set>

#include <fmt/format.h>

#include "core/error.h"
#include "sync/tables/file_names.h"
#include "sync/tree/local_tree.h"
#include "sync/tree/record_files.h"
#include "sync/tables/record_key.h"
#include "sync/tables/record_values.h"
#include "sync/export/export_marks.h"
#include "sync/export/spine_pruning.h"
#include "sync/export/sync_bookkeeping.h"
#include "sync/tables/synced_tables.h"
#include "sync/space/team_spaces.h"

namespace zelt::sync {

namespace {

namespace fs = std::filesystem;

// Deletions of this space and of no space; the fifth column says whether the
// deletion concerns this space (carried for it, synced in it, sent in one of
// its bundles, or a case link of one of its cases).
constexpr std::string_view kTombstoneQuery =
    "SELECT t.table_name, t.record_id, t.deleted_at, t.machine_id,\n"
    "                    (t.carried = 1 AND (t.space_id = ?1 OR (t.space_id IS NULL AND NOT EXISTS (SELECT 1 FROM "
    "organizations o_ WHERE o_.id = ?1 AND o_.kind = 'team'))))\n"
    "                    OR EXISTS (SELECT 1 FROM sync_seen s WHERE s.table_name = t.table_name AND s.record_id = "
    "t.record_id AND (s.space_id = ?1 OR (s.space_id IS NULL AND NOT EXISTS (SELECT 1 FROM organizations o_ WHERE "
    "o_.id = ?1 AND o_.kind = 'team'))))\n"
    "                    OR EXISTS (SELECT 1 FROM sync_bundle_sent b WHERE b.table_name = t.table_name AND "
    "b.record_id = t.record_id AND b.space_id = ?1)\n"
    "                    OR (t.table_name = 'investigation_links' AND EXISTS (\n"
    "                          SELECT 1 FROM investigations i\n"
    "                          WHERE i.org_id = ?1 AND substr(t.record_id, 1, length(i.id) + 1) = i.id || '|'))\n"
    "             FROM sync_tombstones t WHERE t.space_id IS NULL OR t.space_id = ?1 ORDER BY t.table_name, "
    "t.record_id";

constexpr std::uint64_t kTableCount = 21;

const Json kNull = nullptr;

// The member of a row, or null when absent.
const Json& member_or_null(const Json& row, const std::string& name) {
  auto it = row.find(name);
  return it == row.end() ? kNull : *it;
}

bool is_text(const Json& row, const std::string& name) {
  auto it = row.find(name);
  return it != row.end() && it->is_string();
}

bool absent_or_null(const Json& row, const std::string& name) {
  auto it = row.find(name);
  return it == row.end() || it->is_null();
}

// The record file already in the tree at one path, read once when first asked.
// With marks, the file is looked at just before the read, so that the mark
// kept for it can tell whether anything wrote it since.
class TreeRecord {
 public:
  TreeRecord(ExportTarget& target, const std::string& path, ExportMarks* marks)
      : target_(target), path_(path), marks_(marks) {}
  // The parsed record; none when absent or unreadable.
  const std::optional<Record>& get() {
    if (!read_) {
      read_ = true;
      if (marks_) look_ = marks_->look(path_);
      bytes_ = target_.read_file(path_);
      if (bytes_) {
        try {
          record_ = parse_record_json(*bytes_);
        } catch (const std::exception&) {
          record_.reset();  // an unreadable record file counts as absent
        }
      }
    }
    return record_;
  }
  // Marks the file, found equal to the row, as it was read.
  void mark_equal(const std::string& fingerprint) {
    if (marks_ && bytes_) marks_->keep_read(path_, fingerprint, look_, *bytes_);
  }

 private:
  ExportTarget& target_;
  const std::string& path_;
  ExportMarks* marks_;
  bool read_ = false;
  FileLook look_;
  std::optional<std::string> bytes_;
  std::optional<Record> record_;
};

// A knowledge index whose tree file holds the same natural key and the same
// values stands as it is.
bool index_file_stands(const SyncedTable& table, const Json& row, const Record& existing) {
  for (auto column : table.natural_key_columns) {
    std::string name(column);
    auto a = row.find(name);
    auto b = existing.row.find(name);
    if ((a == row.end()) != (b == existing.row.end())) return false;
    if (a != row.end() && !json_equal_strict(*a, *b)) return false;
  }
  for (auto it = row.begin(); it != row.end(); ++it) {
    if (table.is_local_only(it.key())) continue;
    auto other = existing.row.find(it.key());
    if (other != existing.row.end() && !json_equal_strict(it.value(), *other)) return false;
  }
  return true;
}

// Every member of the new row but the local-only ones equals the tree file's.
bool record_unchanged(const SyncedTable& table, const Json& row, const Record& existing) {
  for (auto it = row.begin(); it != row.end(); ++it) {
    if (table.is_local_only(it.key())) continue;
    if (!json_equal_strict(it.value(), member_or_null(existing.row, it.key()))) return false;
  }
  return true;
}

// The text after the last "/" or "\".
std::string_view last_segment(std::string_view path) {
  auto cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// A manual's file: the stored path, the documents folder under the stored
// path's last name, or under the row's filename; the first regular file wins.
// Links are not followed.
void find_document_file(const ExportContext& context, const std::string& key, Json& row, ExportState& state) {
  std::vector<fs::path> candidates;
  if (is_text(row, "file_path")) {
    const auto& stored = row["file_path"].get_ref<const std::string&>();
    if (!stored.empty()) candidates.emplace_back(stored);
    auto segment = last_segment(stored);
    if (is_plain_file_name(segment)) candidates.push_back(context.data_dir / "documents" / std::string(segment));
  }
  if (is_text(row, "filename")) {
    const auto& name = row["filename"].get_ref<const std::string&>();
    if (is_plain_file_name(name)) candidates.push_back(context.data_dir / "documents" / name);
  }
  for (const auto& candidate : candidates) {
    if (!is_plain_regular_file(candidate)) continue;
    std::string tree_name = candidate.filename().string();
    row["file_path"] = tree_name;
    state.documents.push_back({key, candidate, std::move(tree_name)});
    return;
  }
  state.report.missing_files.push_back(
      fmt::format("documents/{}", is_text(row, "filename") ? row["filename"].get<std::string>() : key));
}

// A chat whose case lies in another space carries the case id aside; the
// team space a tree file names for the chat stays when the row names none.
void place_chat_session(db::Connection& conn, const ExportContext& context, Json& row, TreeRecord& existing) {
  if (is_text(row, "investigation_id")) {
    auto case_id = row["investigation_id"].get<std::string>();
    auto here = conn.query_int("SELECT EXISTS(SELECT 1 FROM investigations WHERE id = ?1 AND org_id = ?2)",
                               {db::Value(case_id), db::Value(context.space_id)});
    if (!here || *here == 0) {
      row["investigation_id"] = nullptr;
      row["space_case_id"] = case_id;
    }
  }
  if (!absent_or_null(row, "space_id")) return;
  const auto& file = existing.get();
  if (!file || !is_text(file->row, "space_id")) return;
  row["space_id"] = file->row["space_id"];
  if (absent_or_null(row, "investigation_id") && is_text(file->row, "space_case_id"))
    row["space_case_id"] = file->row["space_case_id"];
}

// The values of this computer's own columns stay as the tree has them (other
// computers' user ids); file paths are this computer's and are not carried.
void keep_tree_local_values(const SyncedTable& table, Json& row, TreeRecord& existing) {
  bool any = false;
  for (auto column : table.local_only_columns)
    if (column != "file_path" && column != "storage_path") any = true;
  if (!any) return;
  const auto& file = existing.get();
  if (!file) return;
  for (auto column : table.local_only_columns) {
    if (column == "file_path" || column == "storage_path") continue;
    std::string name(column);
    auto it = file->row.find(name);
    if (it != file->row.end()) row[name] = *it;
  }
}

using ExportedKeys = std::set<std::pair<std::string_view, std::string>>;

// The positions of the key and stamp columns among the statement's columns.
std::vector<int> key_and_stamp_columns(const SyncedTable& table, const db::Statement& s) {
  std::vector<int> out;
  for (int i = 0, n = s.column_count(); i < n; ++i) {
    const std::string name = s.column_name(i);
    if (table.is_key(name) || (table.timestamp_column && name == *table.timestamp_column)) out.push_back(i);
  }
  return out;
}

// Those columns of the row as the row object has them.
Json columns_to_json(const db::Statement& s, const std::vector<int>& columns) {
  Json out = Json::object();
  for (int i : columns) out[s.column_name(i)] = sql_value_to_json(s.value(i));
  return out;
}

void export_table(db::Connection& conn, ExportTarget& target, const ExportContext& context, ExportState& state,
                  const SyncedTable& table, ExportedKeys& exported) {
  Count count = 0;
  const std::string table_name(table.table);
  // An index's and a chat's outcome depends on more than its row and its file.
  ExportMarks* marks = table.table == "knowledge_indexes" || table.table == "chat_sessions" || !state.marks
                           ? nullptr
                           : &*state.marks;
  std::vector<int> identity_columns;
  conn.for_each(fmt::format("SELECT * FROM {} WHERE {}", table.table, table.row_filter),
                {db::Value(context.space_id)}, [&](db::Statement& s) {
    // The key and the stamp come from their own columns: the whole row is
    // read only when its file has to be looked at.
    if (identity_columns.empty()) identity_columns = key_and_stamp_columns(table, s);
    const Json identity = columns_to_json(s, identity_columns);
    auto key = record_key(table, identity);
    if (!key) return;
    auto stamp = record_stamp(table, identity);
    const std::string path = record_file_path(table.table, *key);
    TreeRecord existing(target, path, marks);
    exported.emplace(table.table, *key);

    auto counted = [&](bool seen) {
      state.written_record_files.insert(path);
      state.sent_records.push_back({table_name, *key});
      if (seen && stamp) state.seen_rows.push_back({table_name, *key, *stamp});
      ++count;
    };

    // The file the last export left for a row with the same compared columns
    // is still equal to it, untouched since: the unchanged test would pass. A
    // manual's file is looked for first, whatever its record file holds.
    std::string fingerprint;
    if (marks) {
      fingerprint = row_fingerprint(table, s);
      if (table.table != "kb_documents" && marks->stands(path, fingerprint)) {
        counted(true);
        return;
      }
    }
    Json row = statement_row_to_json(s);

    if (table.table == "knowledge_indexes") {
      const auto& file = existing.get();
      if (file && index_file_stands(table, row, *file)) {
        counted(false);
        return;
      }
    }
    if (table.table == "kb_documents") find_document_file(context, *key, row, state);
    if (table.table == "chat_sessions") place_chat_session(conn, context, row, existing);

    if (table.table == "kb_documents" && marks && marks->stands(path, fingerprint)) {
      counted(true);
      return;
    }
    if (const auto& file = existing.get(); file && record_unchanged(table, row, *file)) {
      existing.mark_equal(fingerprint);
      counted(true);
      return;
    }
    keep_tree_local_values(table, row, existing);

    auto bytes = write_record_json(Record{table_name, *key, stamp, context.machine.id, std::move(row)});
    state.report.bytes += bytes.size();
    const FileLook before = marks ? marks->look(path) : FileLook{};
    target.write_file(path, bytes);
    if (marks) marks->keep_written(path, fingerprint, before, bytes);
    counted(true);
  });
  state.report.per_table[table_name] = count;
  state.report.records += count;
}

bool record_file_in_repository(const ExportContext& context, std::string_view table, std::string_view id) {
  if (!context.repository_folder) return false;
  struct stat st {};
  return ::lstat((*context.repository_folder / record_file_path(table, id)).c_str(), &st) == 0;
}

void export_tombstones(db::Connection& conn, ExportTarget& target, const ExportContext& context, ExportState& state,
                       const ExportedKeys& exported) {
  conn.for_each(kTombstoneQuery, {db::Value(context.space_id)}, [&](db::Statement& s) {
    const SyncedTable* table = find_synced_table(s.text(0));
    if (!table) return;
    std::string id = s.text(1);
    std::string deleted_at = s.text(2);
    // A row deleted and made again under the same id keeps its old deletion;
    // sending it would delete elsewhere what lives on here. It is dropped.
    if (exported.count({table->table, id})) {
      state.stale_tombstones.push_back({std::string(table->table), id, deleted_at});
      if (context.track_removals) target.remove_file(tombstone_file_path(table->table, id));
      return;
    }
    bool concerns_space = !s.is_null(4) && s.integer(4) != 0;
    if (!concerns_space && !record_file_in_repository(context, table->table, id)) return;

    Tombstone tombstone{std::string(table->table), id, deleted_at,
                        s.is_null(3) ? context.machine.id : s.text(3)};
    auto bytes = write_tombstone_json(tombstone);
    state.report.bytes += bytes.size();
    target.write_file(tombstone_file_path(table->table, id), bytes);
    if (context.track_removals) target.remove_file(record_file_path(table->table, id));
    state.seen_removals.push_back({tombstone.table, id});
    state.carried_tombstones.push_back({tombstone.table, id});
    ++state.report.tombstones;
  });
}

void export_restores(db::Connection& conn, ExportTarget& target, const ExportContext& context, ExportState& state) {
  if (!restores_table_exists(conn)) return;
  conn.for_each(
      "SELECT table_name, record_id, restored_at, machine_id FROM sync_restores WHERE space_id = ?1 "
      "ORDER BY table_name, record_id",
      {db::Value(context.space_id)}, [&](db::Statement& s) {
        const SyncedTable* table = find_synced_table(s.text(0));
        if (!table) return;
        RestoreFile restore{std::string(table->table), s.text(1), s.text(2), s.optional_text(3)};
        auto bytes = write_restore_json(restore);
        state.report.bytes += bytes.size();
        target.write_file(restore_file_path(restore.table, restore.id), bytes);
      });
}

void export_moves(db::Connection& conn, ExportTarget& target, const ExportContext& context, ExportState& state) {
  conn.for_each(
      "SELECT table_name, record_id, to_space, space_name, role, moved_at, machine_id FROM sync_moves "
      "WHERE from_space = ?1 ORDER BY table_name, record_id",
      {db::Value(context.space_id)}, [&](db::Statement& s) {
        std::string table_name = s.text(0);
        const SyncedTable* table = find_synced_table(table_name);
        if (!table && table_name != "machine") return;
        Moved moved{table_name, s.text(1), s.text(2), s.text(3), s.text(4), s.text(5), s.optional_text(6)};
        auto bytes = write_moved_json(moved);
        state.report.bytes += bytes.size();
        target.write_file(moved_file_path(moved.table, moved.id), bytes);
        if (table && context.track_removals) target.remove_file(record_file_path(moved.table, moved.id));
        ++state.report.moves;
      });
}

}  // namespace

void export_space_records(db::Connection& conn, ExportTarget& target, const ExportContext& context,
                          ExportState& state) {
  state.report.slots_pruned += prune_empty_document_slots(conn, context.space_id, export_now(context));

  state.started = std::chrono::steady_clock::now();
  state.report.exported_at = format_iso_millis(export_now(context));
  state.workspace_key = workspace_seen_key(conn, context.space_id);
  if (context.marks_file && context.repository_folder)
    state.marks.emplace(*context.marks_file, *context.repository_folder, context.before_mark);

  ExportedKeys exported;
  std::uint64_t index = 0;
  for (const auto& table : synced_tables()) {
    const std::uint64_t i = index++;
    if (!table_in_sync(table.table, context.include)) continue;
    report_progress(context.progress, fmt::format("records:{}", table.table), i, kTableCount);
    export_table(conn, target, context, state, table, exported);
  }

  if (!context.fresh_start) {
    export_tombstones(conn, target, context, state, exported);
    export_restores(conn, target, context, state);
  }
  export_moves(conn, target, context, state);

  if (context.include.chats && context.include.attachments) {
    conn.for_each(
        "SELECT session_id, id FROM chat_attachments WHERE session_id IN "
        "(SELECT id FROM chat_sessions WHERE org_id = ?1) ORDER BY id",
        {db::Value(context.space_id)},
        [&](db::Statement& s) { state.attachment_folders.push_back({s.text(0), s.text(1)}); });
  }
  if (context.track_removals) {
    conn.for_each("SELECT record_id FROM sync_seen WHERE table_name = ?1", {db::Value(state.workspace_key)},
                  [&](db::Statement& s) { state.known_workspace_paths.push_back(s.text(0)); });
  }

  MachineFile machine{context.app_version, context.machine.id, state.report.exported_at, context.machine.name};
  target.write_file(tree_machine_file_path(context.machine.id), write_machine_json(machine));
}

}  // namespace zelt::sync
