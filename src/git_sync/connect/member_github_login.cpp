/*
 * Writes the signed-in person's GitHub login into their member row of a space, as a best-effort
 * note. The stamp and the update run under one hold of the database, and an exception from either
 * is logged and goes no further.
 */
#include "git_sync/connect/member_github_login.h"

#include <exception>

#include "core/core.h"
#include "core/db/slot.h"
#include "git_sync/log_target.h"
#include "sync/space/sync_states.h"
#include "sync/space/member_stamp.h"

namespace zelt::git_sync {

void set_member_github_login(Core& core, std::string_view space_id, std::string_view login) {
  const auto person = sync::get_context_org(core);
  if (!person) return;
  try {
    db::with_database(core.database(), [&](db::Connection& conn) {
      const std::string stamp = sync::next_member_stamp(conn, core.clock().now(), space_id, *person);
      // IS NOT also matches a row whose login is still NULL, which != would skip. Repeating the
      // same login matches no row, so updated_at stays as it was.
      conn.run("UPDATE space_members SET github_login = ?1, updated_at = ?2 WHERE space_id = ?3 AND user_id = ?4 "
               "AND github_login IS NOT ?1",
               {db::Value(login), db::Value(stamp), db::Value(space_id), db::Value(*person)});
    });
  } catch (const std::exception& e) {
    core.log().warn(git_sync::kGitSyncLogTarget, "sync: could not note the GitHub account of a member: {}", e.what());
  }
}

}  // namespace zelt::git_sync
