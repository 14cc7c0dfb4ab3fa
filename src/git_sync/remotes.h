#pragma once
// What a repository address says about where the repository lives.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/config.h"

namespace zelt::git_sync {

// A web address read the one way the URL standard, libgit2 and the page all
// read it. Every decision about a remote (its host kind, the sign-in chosen,
// where a request goes) starts from this reading, so that no part of the
// program can be shown one server while another part talks to a second.
struct WebRemote {
  std::string scheme;                 // "http" or "https"
  std::string host;                   // lower case; an IPv6 literal in brackets
  std::optional<std::uint16_t> port;  // none for the scheme's own port
  std::string path;                   // "/" at least

  // The host, with ":PORT" when the address names a port of its own.
  std::string host_and_port() const;
};

// The reading of a trimmed http or https address (scheme in any letter case),
// or none when readers could disagree on its server: a "?", "#" or "\",
// white space, a control or non-ASCII character anywhere; a host that is not
// plain ASCII letters, digits, dots and hyphens or an IP literal; or a host,
// port or path that the URL standard would rewrite (a percent-escape, an IPv4
// number in another form, a dot segment, an empty authority). A user name
// before "@" is allowed and is not part of the reading.
std::optional<WebRemote> read_web_remote(std::string_view remote);

// Trimmed and ASCII-lower-cased, it begins with "http://" or "https://".
bool is_web_remote(std::string_view remote);

// "github" (the GitHub web host of the setting, also with "www."), "gitlab" (a
// host containing "gitlab"), "other" (any other web host, and a web address
// without one reading), or "share" (no web address: a folder path,
// user@host:path, ...). A user name never counts as the host; a port counts
// only when the setting's GitHub address names one.
std::string classify_host_kind(std::string_view remote, const HostsConfig& hosts);

// The `host_and_port` of an https address's reading (":443" dropped, any other
// port kept). None for any other address, and for one without one reading.
std::optional<std::string> https_host(std::string_view remote);

// The GitLab server an https address lives on: "https://" and its `https_host`;
// none for any other address.
std::optional<std::string> derive_gitlab_base_url(std::string_view remote);

// (host, repository path) of an "https://" or "http://" address (lower-case
// scheme) with one reading: trimmed, trailing "/" removed; the host and port
// without a user part; the path after the host without one final ".git",
// holding at least two non-empty segments ("group/subgroup/project" stays
// whole). None otherwise, the scp form "git@host:owner/repo" included.
std::optional<std::pair<std::string, std::string>> split_repository_url(std::string_view address);

}  // namespace zelt::git_sync
