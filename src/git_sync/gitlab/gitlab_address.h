#pragma once
// The address of a GitLab server as the user types it, read into the server's
// base ("https://" and the host in lower case, with ":PORT" only for a port
// other than 443, never a final "/"), and the short form messages show.
#include <string>
#include <string_view>

#include "core/config.h"

namespace zelt::git_sync {

// The company server the address sentences give as an example.
inline constexpr std::string_view kExampleGitlabServer = "https://gitlab.example.com";

// The server base of a typed address; an empty address is the public server of
// the hosts setting. Throws AppError Other with the sentence that says what to
// type instead: not an address, not https, a user name or password in it, a
// path, query or fragment, no host, or a host the address reader had to change
// (letters outside plain ASCII, percent-escapes, an IPv4 number written
// another way).
std::string normalize_gitlab_address(std::string_view typed, const HostsConfig& hosts);

// The base without its leading "https://": the server as sentences name it.
std::string gitlab_short_name(std::string_view base);

}  // namespace zelt::git_sync
