#pragma once
// The address rule of a repository being connected, tested or joined: https
// only, and no secret inside the address itself, since the address is kept in
// git.json, written into the sync log and shown.
#include <string_view>

namespace zelt::git_sync {

// Throws AppError Other for an address that, trimmed, begins with "http://"
// (letters in any case), for any other address that is not a web address (a
// folder path, user@host:path, ...), for an https address whose user part
// holds a password, and for one that readers could take for two different
// servers (`read_web_remote` finds no reading, or the user part is more than
// a plain name). A plain user name alone passes.
void check_remote_address(std::string_view remote);

}  // namespace zelt::git_sync
