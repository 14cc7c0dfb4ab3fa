#include "sync/purge/space_tombstones.h"

#include <fmt/format.h>

#include <string>

#include "sync/space/team_spaces.h"

namespace zelt::sync {

namespace {

constexpr std::string_view kAnyTeamSpace = "IN (SELECT id FROM organizations WHERE kind = 'team')";

// Whether a tombstone without a space id can be claimed by the space(s) that
// `space_test` selects: "= ?1" for one team space, kAnyTeamSpace for all. A
// record that only ever left by bundle is claimed through what bundles sent.
std::string claimed_by(std::string_view space_test) {
  return fmt::format(
      "(EXISTS (SELECT 1 FROM sync_seen s_ WHERE s_.table_name = sync_tombstones.table_name "
      "AND s_.record_id = sync_tombstones.record_id AND s_.space_id {0}) "
      "OR EXISTS (SELECT 1 FROM sync_bundle_sent b_ WHERE b_.table_name = sync_tombstones.table_name "
      "AND b_.record_id = sync_tombstones.record_id AND b_.space_id {0}) "
      "OR (sync_tombstones.table_name = 'investigation_links' AND ("
      "EXISTS (SELECT 1 FROM investigations i_ WHERE i_.org_id {0} "
      "AND substr(sync_tombstones.record_id, 1, length(i_.id) + 1) = i_.id || '|') "
      "OR EXISTS (SELECT 1 FROM sync_seen c_ WHERE c_.table_name = 'investigations' AND c_.space_id {0} "
      "AND substr(sync_tombstones.record_id, 1, length(c_.record_id) + 1) = c_.record_id || '|'))))",
      space_test);
}

}  // namespace

void delete_space_tombstones(db::Connection& conn, std::string_view space_id, std::optional<std::string_view> table) {
  // The personal space owns what no team space can claim.
  const std::string attribution =
      sync::is_team_space(conn, space_id) ? claimed_by("= ?1") : "NOT " + claimed_by(kAnyTeamSpace);
  const std::string sql =
      fmt::format("DELETE FROM sync_tombstones WHERE (space_id = ?1 OR (space_id IS NULL AND {})){}", attribution,
                  table ? " AND table_name = ?2" : "");
  if (table)
    conn.run(sql, {db::Value(space_id), db::Value(*table)});
  else
    conn.run(sql, {db::Value(space_id)});
}

void clear_table_sync_marks(db::Connection& conn, std::string_view space_id, std::string_view table) {
  delete_space_tombstones(conn, space_id, table);
  conn.run(
      "DELETE FROM sync_seen WHERE table_name = ?2 AND (space_id = ?1 OR (space_id IS NULL AND NOT EXISTS "
      "(SELECT 1 FROM organizations o_ WHERE o_.id = ?1 AND o_.kind = 'team')))",
      {db::Value(space_id), db::Value(table)});
  conn.run("DELETE FROM sync_bundle_sent WHERE table_name = ?2 AND space_id = ?1", {db::Value(space_id), db::Value(table)});
}

}  // namespace zelt::sync
