/*
 * Prepares a pasted address for joining: one function rewrites GitHub spellings to a single form,
 * the other reports non-ASCII bytes in the server part.
 */
#include "git_sync/join/join_address.h"

#include <algorithm>

#include "core/utf8_text.h"
#include "git_sync/hosts.h"
#include "git_sync/remotes.h"

namespace zelt::git_sync {

std::string normalize_github_address(std::string_view address, const HostsConfig& hosts) {
  const std::string web = github_web_address(hosts);
  const std::string host = github_web_host(hosts);
  if (host.empty()) return std::string(address);
  const std::string lowered = ascii_lower(address);
  // Both prefixes end in "/", so a longer host such as "github.com.example" does not match
  // "github.com".
  for (const std::string& prefix : {"https://www." + host + "/", web}) {
    if (lowered.starts_with(prefix)) return web + std::string(address.substr(prefix.size()));
  }
  return std::string(address);
}

bool has_look_alike_host(std::string_view address) {
  std::string_view authority = trim_white_space(address);
  if (const auto scheme_end = authority.find("://"); scheme_end != std::string_view::npos)
    authority.remove_prefix(scheme_end + 3);
  // Without a "/" find gives npos, and the whole rest is examined.
  authority = authority.substr(0, authority.find('/'));
  return std::any_of(authority.begin(), authority.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace zelt::git_sync
