/*
 * Decides whether a typed repository address may be used, from the plainest mistake to the
 * subtlest. Each check relies on the ones before it, and the more specific messages come first, so
 * the order is part of the result.
 */
#include "git_sync/connect/remote_address.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/remotes.h"

namespace zelt::git_sync {

namespace {

constexpr std::string_view kHttpsOnly = "Zelt syncs over https only";

// The text between "://" and the first "/": where a reader that stops at "/"
// only would look for the server.
std::string_view naive_authority(std::string_view address) {
  // Needs an address that contains "://", which is why it is called only after the web address
  // check.
  address.remove_prefix(address.find("://") + 3);
  return address.substr(0, address.find('/'));
}

bool is_plain_user_name(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-' || c == '~' || c == '+';
  });
}

[[noreturn]] void refuse_as_read_apart() {
  throw AppError::other(
      "This address could be read as naming a second server. Paste the repository's plain https:// address: a "
      "server name of letters, digits, dots and hyphens, and no ?, # or \\ in it.");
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
  if (trimmed.find_first_of("?#\\") != std::string_view::npos) refuse_as_read_apart();
  const std::string_view authority = naive_authority(trimmed);
  const auto at = authority.rfind('@');
  if (at != std::string_view::npos && authority.substr(0, at).find(':') != std::string_view::npos)
    throw AppError::other("Put the token in the token field, not in the address.");
  // Two "@" signs, as in "a@b@host", make the first and last positions differ and are refused.
  if (at != std::string_view::npos && (authority.find('@') != at || !is_plain_user_name(authority.substr(0, at))))
    refuse_as_read_apart();
  if (!read_web_remote(trimmed)) refuse_as_read_apart();
}

}  // namespace zelt::git_sync
