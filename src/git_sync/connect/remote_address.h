#pragma once
// The address rule of a repository being connected, tested or joined: https
// only, and no secret inside the address itself, since the address is kept in
// git.json, written into the sync log and shown.
#include <string_view>

namespace zelt::git_sync {

// Throws AppError Other for an address that, trimmed, begins with "http://"
// (letters in any case), for any other address that is not a web address (a
// folder path, user@host:path, ...), and for an https address whose user part
// holds a password. A user name alone passes.
void check_remote_address(std::string_view remote);

}  // namespace zelt::git_sync
