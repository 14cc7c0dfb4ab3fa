/*
 * Reads what the database holds about a space and a person before a join, and writes the joined
 * state afterwards. The two readers turn query errors into none, so damaged or absent data does
 * not stop a join, while record_joined_space lets errors through because a half-recorded
 * membership must not remain. The caller reads the old member row first, since the write replaces
 * its status and stamps.
 */
#include "git_sync/join/joined_rows.h"

#include <exception>

#include "core/core.h"
#include "core/db/slot.h"
#include "core/error.h"
#include "sync/space/sync_states.h"
#include "sync/space/member_stamp.h"

namespace zelt::git_sync {

std::optional<PriorMemberRow> read_member_row(Core& core, std::string_view space_id, std::string_view person_id) {
  return db::with_database(core.database(), [&](db::Connection& conn) -> std::optional<PriorMemberRow> {
    // The catch sits inside the callback, so it covers the query but not with_database itself.
    try {
      std::optional<PriorMemberRow> row;
      conn.for_each("SELECT status, left_at, joined_at FROM space_members WHERE space_id = ?1 AND user_id = ?2",
                    {db::Value(space_id), db::Value(person_id)}, [&](db::Statement& s) {
                      if (!row) row = PriorMemberRow{s.text(0), s.nullable_text(1), s.text(2)};
                    });
      return row;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  });
}

std::optional<std::string> read_space_kind(Core& core, std::string_view space_id) {
  return db::with_database(core.database(), [&](db::Connection& conn) -> std::optional<std::string> {
    try {
      return conn.query_text("SELECT kind FROM organizations WHERE id = ?1", {db::Value(space_id)});
    } catch (const std::exception&) {
      return std::nullopt;
    }
  });
}

void record_joined_space(Core& core, const JoinedSpaceRows& rows) {
  // Asked again because host checks and a clone lie between the start of the join and this point,
  // time enough for another account to sign in. It comes before the transaction, so a mismatch
  // touches no row.
  const auto now_person = sync::get_context_org(core);
  if (!now_person || *now_person != rows.person_id)
    throw AppError::other("The signed-in account changed while joining. Join again.");
  const auto& space_id = rows.space.space_id;
  db::with_database(core.database(), [&](db::Connection& conn) {
    db::Transaction tx(conn);
    // The id, ?1, also serves as slug, so two spaces of the same name still get different slugs.
    conn.run("INSERT INTO organizations (id, name, slug, kind, created_at) VALUES (?1, ?2, ?1, 'team', ?3) "
             "ON CONFLICT(id) DO NOTHING",
             {db::Value(space_id), db::Value(rows.space.name), db::Value(rows.space.created_at)});
    // Taken inside the transaction that stores it, so the stamp and the row it is meant for are
    // committed together or not at all.
    const std::string stamp = sync::next_member_stamp(conn, core.clock().now(), space_id, rows.person_id);
    // A returning person's row is reused: role, name and stamps are replaced and left_at is
    // cleared. COALESCE protects the login: if "mona" is stored and this join could not learn a
    // login, "mona" stays.
    conn.run("INSERT INTO space_members (space_id, user_id, role, display_name, status, joined_at, updated_at, "
             "github_login, left_at) VALUES (?1, ?2, ?3, ?4, 'active', ?5, ?6, ?7, NULL) "
             "ON CONFLICT(space_id, user_id) DO UPDATE SET status = 'active', role = excluded.role, "
             "display_name = excluded.display_name, updated_at = excluded.updated_at, "
             "joined_at = excluded.joined_at, "
             "github_login = COALESCE(excluded.github_login, space_members.github_login), left_at = NULL",
             {db::Value(space_id), db::Value(rows.person_id), db::Value(rows.role.role), db::Value(rows.display_name),
              db::Value(rows.role.joined_at), db::Value(stamp),
              rows.github_login ? db::Value(*rows.github_login) : db::Value()});
    conn.run("DELETE FROM space_host_me WHERE space_id = ?1 AND user_id = ?2",
             {db::Value(space_id), db::Value(rows.person_id)});
    tx.commit();
  });
}

}  // namespace zelt::git_sync
