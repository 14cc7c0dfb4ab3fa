/*
 * Turns what the user typed into a server base by completing the text, parsing it and refusing
 * whatever is more than a server name. The parsed host is then compared with the typed text, so an
 * address passes only if the parser left the host as it was typed, apart from letter case. Each
 * refusal throws, so a later check can rely on the earlier ones.
 */
#include "git_sync/gitlab/gitlab_address.h"

#include "core/error.h"
#include "core/url.h"
#include "core/utf8_text.h"

namespace zelt::git_sync {

namespace {

// Refuses spaces and control characters as well as bytes above 0x7E; an empty text passes.
bool is_plain_ascii(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

// The public server of the hosts setting, in base form.
std::string public_base_of(const HostsConfig& hosts) {
  std::string_view base = hosts.gitlab;
  while (base.ends_with('/')) base.remove_suffix(1);
  return std::string(base);
}

[[noreturn]] void refuse(std::string sentence) { throw AppError::other(std::move(sentence)); }

}  // namespace

std::string normalize_gitlab_address(std::string_view typed, const HostsConfig& hosts) {
  std::string_view trimmed = trim_white_space(typed);
  while (trimmed.ends_with('/')) trimmed.remove_suffix(1);
  const std::string public_base = public_base_of(hosts);
  // Blank input and input made only of slashes both end up empty here and take the public base.
  std::string text(trimmed.empty() ? std::string_view(public_base) : trimmed);
  if (text.find("://") == std::string::npos) text = "https://" + text;

  auto url = parse_url(text);
  if (!url)
    refuse("That is not a GitLab address. It looks like " + public_base + " or " +
           std::string(kExampleGitlabServer));
  if (url->scheme != "https")
    refuse("Zelt signs in to GitLab over https only: a token sent over http could be read by anyone on the network.");
  // Tested before the host comparison below, where "name:secret@" would also fail but with a
  // sentence that does not tell the user what to change.
  if (!url->username.empty() || !url->password.empty())
    refuse("Put the token in the token field, not in the address.");
  std::string_view path = url->path;
  while (path.starts_with('/')) path.remove_prefix(1);
  while (path.ends_with('/')) path.remove_suffix(1);
  // The reader drops the fragment, so its mark is looked for in the text.
  if (!path.empty() || url->query || text.find('#') != std::string::npos)
    refuse("Type the GitLab server's address only, like " + std::string(kExampleGitlabServer));
  if (!url->host || url->host->empty()) refuse("The address has no server name in it.");

  std::string expected = ascii_lower(*url->host);
  if (url->port) expected += ":" + std::to_string(*url->port);
  // The search always succeeds, because a text without "://" was given one above; the 3 skips the
  // mark itself.
  std::string_view authority = std::string_view(text).substr(text.find("://") + 3);
  authority = authority.substr(0, authority.find('/'));
  std::string typed_name = ascii_lower(authority);
  // "Git.Example.com:443" becomes "git.example.com", which matches when the parser reports no port
  // for the https default. With ":8443" both sides keep the port.
  if (typed_name.ends_with(":443")) typed_name.resize(typed_name.size() - 4);
  if (expected != typed_name || !is_plain_ascii(expected))
    refuse("Type the server's name in plain letters, as it appears in the address bar on GitLab.");
  return "https://" + expected;
}

std::string gitlab_short_name(std::string_view base) {
  if (base.starts_with("https://")) base.remove_prefix(8);
  return std::string(base);
}

}  // namespace zelt::git_sync
