#pragma once
// Noticing that the remote's history was started over elsewhere: it no longer
// contains this computer's commits.
#include <git2.h>

#include <string>
#include <string_view>

namespace zelt::git_sync {

// Nothing when HEAD does not resolve, equals the tip, or shares history with
// it; otherwise throws AppError Other "The repository was started over from
// {name}", the name read from the tip's message.
void detect_started_over(git_repository* repo, const git_oid& remote_tip);

// The machine of a "Zelt sync from {name}: ..." message, trimmed; "another
// laptop" for any other message or an empty name.
std::string started_over_by(std::string_view message);

}  // namespace zelt::git_sync
