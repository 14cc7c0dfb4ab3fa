#pragma once
// What a repository address says about where the repository lives.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/config.h"

namespace zelt::git_sync {

// Trimmed and ASCII-lower-cased, it begins with "http://" or "https://".
bool is_web_remote(std::string_view remote);

// "github" (the GitHub web host of the setting, also with "www."), "gitlab" (a
// host containing "gitlab"), "other" (any other web host), or "share" (no web
// address: a folder path, user@host:path, ...). A user name never counts as the
// host; a port counts only when the setting's GitHub address names one.
std::string classify_host_kind(std::string_view remote, const HostsConfig& hosts);

// The host of an https address: the trimmed remote must begin with "https://"
// in any letter case; the text up to the next "/", after its last "@",
// ASCII-lower-cased, a final ":443" dropped (any other port stays). None for
// any other address or an empty host.
std::optional<std::string> https_host(std::string_view remote);

// The GitLab server an https address lives on: "https://" and its `https_host`;
// none for any other address.
std::optional<std::string> derive_gitlab_base_url(std::string_view remote);

// (host, repository path) of an "https://" or "http://" address (lower-case
// scheme): trimmed, trailing "/" removed; the host without a user part; the path
// after the host without one final ".git", holding at least two non-empty
// segments ("group/subgroup/project" stays whole). None otherwise, the scp form
// "git@host:owner/repo" included.
std::optional<std::pair<std::string, std::string>> split_repository_url(std::string_view address);

}  // namespace zelt::git_sync
