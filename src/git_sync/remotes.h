#pragma once
// What a repository address says about where the repository lives.
#include <string>
#include <string_view>

namespace zelt::git_sync {

// Trimmed and ASCII-lower-cased, it begins with "http://" or "https://".
bool is_web_remote(std::string_view remote);

// "github" (the GitHub web host, also with "www."), "gitlab" (a host containing
// "gitlab"), "other" (any other web host), or "share" (no web address: a folder
// path, user@host:path, ...). User name and port never count as the host.
std::string classify_host_kind(std::string_view remote, std::string_view github_web_host);

}  // namespace zelt::git_sync
