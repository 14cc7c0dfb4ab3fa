/*
 * Gets a fresh GitHub token on the blocking pool, because renewal waits on locks and the network;
 * a standard exception from that work becomes an empty result.
 */
#include "git_sync/github/github_token.h"

#include <exception>

#include "core/core.h"
#include "git_sync/github_renewal.h"
#include "git_sync/hosts.h"

namespace zelt::git_sync {

std::optional<std::string> read_github_token(Core& core, const std::filesystem::path& data_dir) {
  const std::string web_address = git_sync::github_web_address(core.config().hosts);
  try {
    return core.run_blocking([&] { return git_sync::get_fresh_token(core, data_dir, web_address); });
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace zelt::git_sync
