/*
 * Settles the database part in one guarded call, then removes files with the guard released.
 * Whether another account still uses the space is asked in the same call that changes the rows, so
 * the answer cannot change in between.
 */
#include "team/left_space_data.h"

#include <optional>

#include "core/core.h"
#include "core/db/slot.h"
#include "git_sync/sync_dirs.h"
#include "team/contained_removal.h"
#include "team/member_rows.h"
#include "team/space_repository_forget.h"
#include "team/space_rows_removal.h"

namespace zelt::team {

bool remove_left_space_data(Core& core, const std::filesystem::path& data_dir, std::string_view space_id,
                            std::string_view person_id) {
  std::optional<SpaceRowsRemoval> removal;
  const bool other = db::with_database(core.database(), [&](db::Connection& conn) {
    if (other_account_in_space(conn, space_id, person_id)) {
      move_chats_to_personal_space(conn, space_id, person_id, now_iso(core));
      return true;
    }
    removal = remove_space_rows(core, conn, data_dir, space_id, person_id);
    return false;
  });
  // Filled only when the rows were removed; a space that is still shared keeps its files and its
  // repository connection.
  if (removal) {
    remove_paths(data_dir, removal->paths);
    forget_space_repository(core, data_dir, git_sync::build_space_sync_dir(data_dir, space_id, true));
  }
  forget_space_sync_state(core, space_id);
  return other;
}

}  // namespace zelt::team
