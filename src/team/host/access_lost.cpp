/*
 * Decides whether a refused fetch means that the signed-in account has lost its place in the team,
 * and records that if so. The evidence is a role stored earlier for this space and user: with one,
 * the member is marked removed and a replacement error returned. Without one, nothing is written
 * and the caller keeps its own fetch error.
 */
#include "team/host/access_lost.h"

#include <fmt/format.h>

#include "core/core.h"
#include "core/db/slot.h"
#include "team/host/member_cache.h"

namespace zelt::team {

namespace {

// A row whose role is NULL does not count: only a recorded role shows that the host once admitted
// the account.
bool is_host_member_recorded(db::Connection& conn, std::string_view space_id, std::string_view user_id) {
  return conn.query_int("SELECT EXISTS(SELECT 1 FROM space_host_me WHERE space_id = ?1 AND user_id = ?2 AND role IS "
                        "NOT NULL)",
                        {db::Value(space_id), db::Value(user_id)})
             .value_or(0) != 0;
}

}  // namespace

std::optional<AppError> note_fetch_access_lost(Core& core, std::string_view space_id,
                                               std::optional<std::string_view> user_id, const AppError& fetch_error) {
  if (!user_id) return std::nullopt;
  const bool lost = db::with_database(core.database(), [&](db::Connection& conn) {
    if (!is_host_member_recorded(conn, space_id, *user_id)) return false;
    // An exception while marking skips the commit and leaves this function, so the replacement
    // error is returned only after the removal is committed.
    db::Transaction tx(conn);
    mark_member_removed(conn, core.clock(), space_id, *user_id);
    tx.commit();
    return true;
  });
  if (!lost) return std::nullopt;
  // The original error is kept in the brackets, so the cause the host gave is not lost.
  return AppError::other(fmt::format(
      "{}: the host no longer admits this sign-in to the project, so this space is no longer yours on this "
      "computer; the space switcher offers to remove its data. ({})",
      kNoLongerListedText, fetch_error.display()));
}

}  // namespace zelt::team
