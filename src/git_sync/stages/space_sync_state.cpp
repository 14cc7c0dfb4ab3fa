/*
 * Deletes a space's sync memory step by step on one connection: tombstones, seen records, seen
 * workspace files and conflicts. A failure midway leaves the earlier deletes in place unless the
 * caller wraps the call in a transaction.
 */
#include "git_sync/stages/space_sync_state.h"

#include <string>

#include "core/core.h"
#include "core/db/slot.h"
#include "sync/space/team_spaces.h"
#include "sync/purge/space_tombstones.h"

namespace zelt::git_sync {

void clear_space_sync_state(db::Connection& conn, std::string_view space_id) {
  const std::string workspace_key = sync::workspace_seen_key(conn, space_id);
  sync::delete_space_tombstones(conn, space_id);
  conn.run("DELETE FROM sync_seen WHERE (space_id = ?1 OR (space_id IS NULL AND NOT EXISTS (SELECT 1 FROM "
           "organizations o_ WHERE o_.id = ?1 AND o_.kind = 'team')))",
           {db::Value(space_id)});
  // Workspace rows are found by a key held in table_name instead of by space_id, so they need a
  // delete of their own.
  conn.run("DELETE FROM sync_seen WHERE table_name = ?1", {db::Value(workspace_key)});
  conn.run("DELETE FROM sync_conflicts WHERE (space_id = ?1 OR (space_id IS NULL AND NOT EXISTS (SELECT 1 FROM "
           "organizations o_ WHERE o_.id = ?1 AND o_.kind = 'team')))",
           {db::Value(space_id)});
}

void clear_space_sync_state_guarded(Core& core, std::string_view space_id) {
  db::with_database(core.database(), [&](db::Connection& conn) { clear_space_sync_state(conn, space_id); });
}

}  // namespace zelt::git_sync
