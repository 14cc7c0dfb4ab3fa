#include "team/space_repository_forget.h"

#include <exception>
#include <system_error>

#include "git_sync/git_config.h"
#include "git_sync/stored_sign_ins.h"
#include "sync/space/sync_states.h"
#include "team/contained_removal.h"

namespace zelt::team {

namespace fs = std::filesystem;

void forget_space_repository(Core& core, const fs::path& data_dir, const git_sync::SpaceSyncDir& dir) {
  // A sync folder reached through a link leading out is not this computer's to
  // clear: its git.json could name any remote.
  const auto folder = contained_path(data_dir, dir.dir);
  if (!folder) return;
  std::error_code ec;
  const auto type = fs::symlink_status(*folder, ec).type();
  if (type == fs::file_type::directory) {
    try {
      if (const auto config = git_sync::load_git_config(*folder)) {
        git_sync::delete_typed_token(core, config->remote);
        if (!git_sync::is_sign_in_key_shared(core, data_dir, dir.dir, config->remote))
          git_sync::forget_stored_token(core, config->remote);
      }
    } catch (const std::exception&) {
      // The connection goes all the same; a sign-in left behind is harmless.
    }
    git_sync::clear_repository_connection(*folder);
  }
  if (dir.is_team) remove_paths(data_dir, {*folder});
}

void forget_space_sync_state(Core& core, std::string_view space_id) {
  auto states = sync::lock_sync_states(core);
  if (const auto it = states->entries.find(space_id); it != states->entries.end()) states->entries.erase(it);
}

}  // namespace zelt::team
