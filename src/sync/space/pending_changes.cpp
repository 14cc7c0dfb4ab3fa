/*
 * Compares what the database and the workspace folder hold now with the stamps in sync_seen, in
 * three passes: table rows, deletions of carried records, workspace files. count_pending_changes
 * leaves the row comparison to SQL and keeps the newest time it meets, while list_pending_changes
 * loads the stamps into a map and builds a described row for each change. Both read the workspace
 * through read_workspace. They part over a file whose time alone has changed: the count includes
 * it without opening it, and the list compares its content hash first.
 */
#include "sync/space/pending_changes.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/files.h"
#include "core/time.h"
#include "sync/export/change_stamps.h"
#include "sync/tree/record_files.h"
#include "sync/tables/record_key.h"
#include "sync/tables/record_values.h"
#include "sync/tables/synced_tables.h"
#include "sync/space/team_spaces.h"
#include "sync/tables/timestamps.h"
#include "sync/tree/tree_readers.h"
#include "sync/space/workspace_folder.h"

namespace zelt::sync {

namespace {

namespace fs = std::filesystem;

// A deletion matters only when sync_seen has the same record: one made and deleted between two
// syncs was never carried and does not show. ?1 is the space id. A seen row without a space counts
// for ?1 unless organizations lists ?1 as a team.
constexpr std::string_view kSeenDeletionsFrom =
    " FROM sync_tombstones t JOIN sync_seen s ON s.table_name = t.table_name AND s.record_id = t.record_id "
    "WHERE (s.space_id = ?1 OR (s.space_id IS NULL AND NOT EXISTS (SELECT 1 FROM organizations o_ WHERE o_.id = "
    "?1 AND o_.kind = 'team')))";

constexpr std::string_view kWorkspaceSkip[] = {".zelt", ".git"};

// Latest timestamp this date format can hold (9999-12-31T23:59:59.999Z).
constexpr std::int64_t kLastWritableMillis = 253'402'300'799'999;

struct Workspace {
  std::optional<fs::path> folder;
  std::vector<std::string> files;
  std::map<std::string, std::string> stamps;  // path → stamp recorded at the last export
};

// `files` is filled only when there is a folder, which is why loops over `files` may dereference
// `folder` untested. The stamps are read either way.
Workspace read_workspace(db::Connection& conn, std::string_view space_id, const fs::path& data_dir) {
  Workspace ws;
  ws.folder = workspace_folder(data_dir, space_id);
  if (ws.folder) ws.files = list_files_recursive(*ws.folder, kWorkspaceSkip);
  conn.for_each("SELECT record_id, ts FROM sync_seen WHERE table_name = ?1",
                {db::Value(workspace_seen_key(conn, space_id))},
                [&](db::Statement& s) { ws.stamps[s.text(0)] = s.text(1); });
  return ws;
}

// The whole text must be one decimal number that fits: "12" gives 12, while "12a", an empty text
// and a number beyond 64 bits give nothing.
std::optional<std::int64_t> parse_int64(std::string_view text) {
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// The stamp's modification part: the text before its first "|", all of it without one.
std::string_view stamp_head(std::string_view stamp) { return key_head(stamp).value_or(stamp); }

// Callers start their maximum at 0, so 0 means that no timed change was found and gives no text.
// The smallest time written is 1 ms, 1970-01-01T00:00:00.001Z.
std::optional<std::string> format_newest(std::int64_t millis) {
  if (millis < 1 || millis > kLastWritableMillis) return std::nullopt;
  return format_iso_millis(SystemTime(std::chrono::milliseconds(millis)));
}

// The record file of the repository's working tree, when it reads and parses.
std::optional<Record> read_repository_record(const std::optional<fs::path>& root, std::string_view table,
                                             std::string_view record_id) {
  if (!root) return std::nullopt;
  // A missing or malformed file costs the caller only a detail or a title, never the whole
  // listing.
  try {
    return parse_record_json(read_text_under(*root, record_file_path(table, record_id)));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

ChangeRow make_row(std::string kind, std::string_view table, std::string id, std::string title) {
  ChangeRow row;
  row.kind = std::move(kind);
  row.group = std::string(change_group_of_table(table));
  row.table = std::string(table);
  row.id = std::move(id);
  row.title = std::move(title);
  row.noun = std::string(noun_of_table(table));
  return row;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace

PendingCount count_pending_changes(db::Connection& conn, std::string_view space_id, const fs::path& data_dir,
                                   const SyncInclude& include) {
  std::uint64_t count = 0;
  std::int64_t newest = 0;
  const std::vector<db::Value> space{db::Value(std::string(space_id))};

  for (const auto& t : synced_tables()) {
    // The join below matches sync_seen.record_id against a single column, so a table with a key of
    // several columns is not counted here.
    if (!t.timestamp_column || !table_in_sync(t.table, include) || t.key_columns.size() != 1) continue;
    const auto ts = *t.timestamp_column;
    // The left join keeps rows without a seen stamp, so new rows count along with changed ones.
    // Any difference counts, an older stamp included; a seen row whose own stamp is NULL does not,
    // because comparing with NULL is never true. The parentheses keep an OR inside the row filter
    // from slipping past the stamp test.
    const std::string sql = fmt::format(
        "SELECT count(*), max({}.{}) FROM {} LEFT JOIN sync_seen s ON s.table_name = '{}' AND s.record_id = "
        "{}.{} WHERE ({}) AND (s.ts IS NULL OR s.ts != {}.{})",
        t.table, ts, t.table, t.table, t.table, t.key_columns[0], t.row_filter, t.table, ts);
    conn.for_each(sql, space, [&](db::Statement& s) {
      count += static_cast<std::uint64_t>(s.integer(0));
      if (auto latest = s.optional_text(1))
        if (auto millis = parse_timestamp_millis(*latest)) newest = std::max(newest, *millis);
    });
  }

  count += static_cast<std::uint64_t>(
      conn.query_int(std::string("SELECT count(*)") + std::string(kSeenDeletionsFrom), space).value_or(0));

  Workspace ws = read_workspace(conn, space_id, data_dir);
  // Holds views into the strings of `ws.files`, which must therefore stay unchanged while the set
  // is in use.
  std::set<std::string_view> present;
  for (const auto& path : ws.files) {
    present.insert(path);
    const std::string modified = file_modified_stamp(*ws.folder / path);
    auto stamp = ws.stamps.find(path);
    // Only the part before the "|" is compared: the stamp "1700000000000|ab12" matches a file
    // modified at 1700000000000, and the file is not read.
    if (stamp != ws.stamps.end() && stamp_head(stamp->second) == modified) continue;
    ++count;
    if (auto millis = parse_int64(modified)) newest = std::max(newest, *millis);
  }
  // A recorded path that the folder no longer has is a deletion; it has no time, so `newest` stays
  // as it is.
  for (const auto& [path, stamp] : ws.stamps)
    if (!present.count(path)) ++count;

  return PendingCount{count, format_newest(newest)};
}

ChangeList list_pending_changes(db::Connection& conn, std::string_view space_id, const fs::path& data_dir,
                                const SyncInclude& include, const std::optional<fs::path>& repository_root) {
  std::map<std::pair<std::string, std::string>, std::string> seen;
  // Loaded without a space condition, like the join in count_pending_changes; the space id is
  // bound to each table's row query instead.
  conn.for_each("SELECT table_name, record_id, ts FROM sync_seen", {},
                [&](db::Statement& s) { seen[{s.text(0), s.text(1)}] = s.text(2); });

  ChangeList list;
  const std::vector<db::Value> space{db::Value(std::string(space_id))};

  // Records added or changed since they were last carried.
  for (const auto& t : synced_tables()) {
    if (!t.timestamp_column || !table_in_sync(t.table, include)) continue;
    std::uint64_t folded = 0;
    conn.for_each(fmt::format("SELECT * FROM {} WHERE {}", t.table, t.row_filter), space, [&](db::Statement& s) {
      Json row = statement_row_to_json(s);
      auto id = record_key(t, row);
      if (!id) return;
      auto stamp = record_stamp(t, row);
      std::string kind = "A";
      auto recorded = seen.find({std::string(t.table), *id});
      if (recorded != seen.end()) {
        // A carried row without a stamp of its own cannot be told from its carried state and is
        // passed over. Any other difference, earlier or later, makes it "M".
        if (!stamp || *stamp == recorded->second) return;
        kind = "M";
      }
      // Tested after the stamp comparison, so `folded` counts pending rows and not the whole
      // table.
      if (is_detail_table(t.table)) {
        ++folded;
        return;
      }
      ChangeRow change = make_row(kind, t.table, *id, derive_record_title(row));
      if (kind == "M")
        if (auto file = read_repository_record(repository_root, t.table, *id))
          change.detail = join(list_changed_fields(t.local_only_columns, file->row, row), ", ");
      list.rows.push_back(std::move(change));
    });
    // This assigns, while the deletion pass below adds to the same entry, so that pass has to come
    // second or its counts would be overwritten.
    if (folded) list.folded[std::string(t.table)] = folded;
  }

  // Deletions of records that a sync carried.
  conn.for_each(std::string("SELECT t.table_name, t.record_id") + std::string(kSeenDeletionsFrom), space,
                [&](db::Statement& s) {
                  const std::string table = s.text(0);
                  std::string id = s.text(1);
                  if (!find_synced_table(table)) return;
                  if (is_detail_table(table)) {
                    ++list.folded[table];
                    return;
                  }
                  // The row itself is gone, so its title can only come from the repository's file;
                  // failing that, the id serves. The title copies the id before the id is moved
                  // into the row.
                  auto file = read_repository_record(repository_root, table, id);
                  std::string title = file ? derive_record_title(file->row) : id;
                  list.rows.push_back(make_row("D", table, std::move(id), std::move(title)));
                });

  // Workspace files: a new time alone is not a change here; the content decides.
  Workspace ws = read_workspace(conn, space_id, data_dir);
  std::set<std::string_view> present;
  for (const auto& path : ws.files) {
    present.insert(path);
    const fs::path local = *ws.folder / path;
    std::string kind = "A";
    auto stamp = ws.stamps.find(path);
    if (stamp != ws.stamps.end()) {
      // The cheap test comes first: the file is read and hashed only when its time differs. With
      // the stamp "1700000000000|ab12", a file touched at 1700000005000 whose hash is still ab12
      // gives no row. A stamp without a hash cannot settle it, so the file is listed as "M".
      if (stamp_head(stamp->second) == file_modified_stamp(local)) continue;
      auto recorded_hash = key_tail(stamp->second);
      if (recorded_hash && *recorded_hash == short_sha256_hex(read_file(local).value_or(""))) continue;
      kind = "M";
    }
    ChangeRow change = make_row(kind, "workspace", path, path);
    if (kind == "M" && repository_root && is_text_file_name(path)) {
      auto local_bytes = read_file(local);
      std::optional<std::string> repository_bytes;
      try {
        repository_bytes = read_text_under(*repository_root, "workspace/" + path);
      } catch (const std::exception&) {
      }
      // Both sides must have been read, else the row goes out without line counts. The
      // repository's text is the old side: three lines added and one removed here give "+3 -1".
      if (local_bytes && repository_bytes) {
        auto [added, removed] = count_changed_lines(*repository_bytes, *local_bytes);
        change.detail = fmt::format("+{} -{}", added, removed);
      }
    }
    list.rows.push_back(std::move(change));
  }
  for (const auto& [path, stamp] : ws.stamps)
    if (!present.count(path)) list.rows.push_back(make_row("D", "workspace", path, path));

  sort_change_rows(list.rows);
  return list;
}

}  // namespace zelt::sync
