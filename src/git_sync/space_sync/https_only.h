#pragma once
// The one address rule of an unattended sync: a token only ever travels over
// https, and folder remotes (an old way of syncing) are refused with a
// sentence that says what to do instead.
#include <string_view>

namespace zelt::git_sync {

// Accepts a remote that, trimmed, begins with "https://" (letters in any case)
// and has one reading (`read_web_remote`); throws AppError Other with the
// sentence for "http://", for an https address without one reading, and for
// anything else (a folder path, user@host:path, ...).
void require_https_remote(std::string_view remote);

}  // namespace zelt::git_sync
