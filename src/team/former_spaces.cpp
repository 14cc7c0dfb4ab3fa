/*
 * Lists the team spaces where the person's membership is marked removed and something is still
 * stored locally. list_former_spaces first collects candidates from the database, then filters
 * them by leave marker, id form and other accounts, and last looks for remaining data. Rows or
 * files alone are enough to keep a space, and the query's order by name carries through.
 */
#include "team/former_spaces.h"

#include <fmt/format.h>

#include <system_error>

#include "core/error.h"
#include "core/ids.h"
#include "git_sync/sync_dirs.h"
#include "sync/space/workspace_folder.h"
#include "sync/tables/synced_tables.h"
#include "team/leaving_marker.h"
#include "team/member_rows.h"
#include "sync/tables/table_columns.h"

namespace zelt::team {

namespace fs = std::filesystem;

namespace {

bool exists_row(db::Connection& conn, const std::string& sql, const std::vector<db::Value>& params) {
  try {
    // An empty result counts as 0 and so as no row.
    return conn.query_int(sql, params).value_or(0) != 0;
  } catch (const AppError&) {
    return false;
  }
}

bool has_rows_here(db::Connection& conn, std::string_view space_id, std::string_view person_id) {
  for (const auto& table : sync::synced_tables()) {
    // Tables without org_id are passed over. The table name goes into the SQL text because names
    // cannot be bound as parameters; the ids are bound.
    if (!sync::table_has_column(conn, table.table, "org_id")) continue;
    if (exists_row(conn, fmt::format("SELECT EXISTS(SELECT 1 FROM {} WHERE org_id = ?1)", table.table),
                   {db::Value(space_id)}))
      return true;
  }
  // These sessions carry the person's id in org_id and the space's id in space_id, so the loop
  // above, which looks for the space's id in org_id, does not match them.
  if (sync::table_has_column(conn, "chat_sessions", "space_id") &&
      exists_row(conn, "SELECT EXISTS(SELECT 1 FROM chat_sessions WHERE space_id = ?1 AND org_id = ?2)",
                 {db::Value(space_id), db::Value(person_id)}))
    return true;
  return exists_row(conn, "SELECT EXISTS(SELECT 1 FROM deleted_records WHERE org_id = ?1)", {db::Value(space_id)});
}

bool has_files_here(const fs::path& data_dir, std::string_view space_id) {
  std::error_code ec;
  if (fs::is_directory(git_sync::build_space_sync_dir(data_dir, space_id, true).dir, ec)) return true;
  const auto workspace = sync::workspace_folder(data_dir, space_id);
  if (!workspace) return false;
  // An empty workspace folder does not count as data, nor does one that is missing or cannot be
  // opened.
  fs::directory_iterator it(*workspace, ec);
  return !ec && it != fs::directory_iterator();
}

}  // namespace

Json FormerSpace::to_json() const {
  Json out = Json::object();
  out["space_id"] = space_id;
  out["name"] = name;
  out["left"] = left;
  // The key stays present, as null, when no time is recorded.
  out["left_at"] = left_at ? Json(*left_at) : Json(nullptr);
  out["unconfirmed"] = unconfirmed;
  return out;
}

std::vector<FormerSpace> list_former_spaces(db::Connection& conn, const fs::path& data_dir,
                                            std::string_view person_id, SystemTime now) {
  std::vector<FormerSpace> rows;
  conn.for_each(
      "SELECT o.id, o.name, m.left_at IS NOT NULL, m.left_at FROM space_members m JOIN organizations o ON o.id = "
      "m.space_id WHERE m.user_id = ?1 AND m.status = 'removed' AND o.kind = 'team' ORDER BY o.name",
      {db::Value(person_id)}, [&](db::Statement& row) {
        // Rows are collected first, so the checks below run their own queries after this one has
        // ended. `unconfirmed` starts as false until the marker is read.
        rows.push_back({row.text(0), row.text(1), row.integer(2) != 0, row.optional_text(3), false});
      });
  std::vector<FormerSpace> out;
  for (auto& row : rows) {
    const auto state = leave_marker_state(data_dir, row.space_id, person_id, now);
    if (state == LeaveMarkerState::Unsettled) continue;
    row.unconfirmed = state == LeaveMarkerState::SettledByMe;
    // An id that is not UUID text is dropped here, before has_files_here builds folder paths from
    // it.
    if (!is_uuid_text(row.space_id)) continue;
    if (other_account_in_space(conn, row.space_id, person_id)) continue;
    if (has_rows_here(conn, row.space_id, person_id) || has_files_here(data_dir, row.space_id))
      out.push_back(std::move(row));
  }
  return out;
}

}  // namespace zelt::team
