#pragma once
// The hosts setting of the core as the sign-ins and requests use it: the
// GitHub web host, its address, and addresses joined from it.
#include <string>
#include <string_view>

#include "core/config.h"

namespace zelt::git_sync {

// The host of the GitHub web address, with ":PORT" when it names a port other
// than 443: "github.com", in tests "127.0.0.1:PORT". Empty when the setting is
// not an https address (then no remote is on the GitHub web host).
std::string github_web_host(const HostsConfig& hosts);

// `GITHUB_WEB_ADDRESS`: "https://", the GitHub web host, "/". Also the key of
// the GitHub sign-in in the keychain.
std::string github_web_address(const HostsConfig& hosts);

// `base` and `path` joined by exactly one "/", whichever of them brings it.
std::string join_url(std::string_view base, std::string_view path);

}  // namespace zelt::git_sync
