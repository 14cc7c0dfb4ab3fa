#include "git_sync/connect/remote_address.h"

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/remotes.h"

namespace zelt::git_sync {

namespace {

constexpr std::string_view kHttpsOnly = "Zelt syncs over https only";

// The text between "://" and the path, query or fragment.
std::string_view authority_of(std::string_view address) {
  address.remove_prefix(address.find("://") + 3);
  return address.substr(0, address.find_first_of("/?#"));
}

}  // namespace

void check_remote_address(std::string_view remote) {
  const std::string_view trimmed = trim_white_space(remote);
  const std::string lowered = ascii_lower(trimmed);
  if (lowered.starts_with("http://"))
    throw AppError::other(fmt::format(
        "{}: this address starts with http://, which would send your token unprotected. Use the https:// address.",
        kHttpsOnly));
  if (!is_web_remote(trimmed))
    throw AppError::other(fmt::format("{}. Paste the repository's https:// address on GitLab or GitHub. A shared "
                                      "folder is no longer a place a space can sync through.",
                                      kHttpsOnly));
  const std::string_view authority = authority_of(trimmed);
  const auto at = authority.rfind('@');
  if (at != std::string_view::npos && authority.substr(0, at).find(':') != std::string_view::npos)
    throw AppError::other("Put the token in the token field, not in the address.");
}

}  // namespace zelt::git_sync
