/*
 * Builds the card's view from the folder's configuration, asking the token store last.
 */
#include "git_sync/card/config_view.h"

#include "git_sync/remotes.h"
#include "git_sync/stored_sign_ins.h"

namespace zelt::git_sync {

bool has_token_for(Core& core, const std::filesystem::path& data_dir, const std::optional<GitConfig>& config) {
  if (!config) return false;
  // Tested before the refusal mark, so a remote that is no web address counts as having a token
  // even while token_rejected_at is set.
  if (!is_web_remote(config->remote)) return true;
  if (config->token_rejected_at) return false;
  return has_stored_token(core, data_dir, config->remote);
}

Json read_config_view(Core& core, const std::filesystem::path& data_dir, const std::filesystem::path& sync_dir) {
  const auto config = load_git_config(sync_dir);
  return git_config_reply_json(config, has_token_for(core, data_dir, config));
}

}  // namespace zelt::git_sync
