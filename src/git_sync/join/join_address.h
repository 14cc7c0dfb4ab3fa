#pragma once
// The address a person pastes to join a team space: GitHub's web address
// written as GitHub writes it, and a host whose name is plain ASCII, so that a
// look-alike server is refused before anything is sent to it.
#include <string>
#include <string_view>

#include "core/config.h"

namespace zelt::git_sync {

// An address on the GitHub web host (also with "www.", letters in any case)
// begins with the GitHub web address itself; the rest keeps its letter case.
// Any other address comes back unchanged.
std::string normalize_github_address(std::string_view address, const HostsConfig& hosts);

// True when the address's authority (the text after "://" up to the first "/")
// holds a byte outside ASCII: letters that may only look like plain ones.
bool has_look_alike_host(std::string_view address);

}  // namespace zelt::git_sync
