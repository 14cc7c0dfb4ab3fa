#pragma once
// The time of a commit as the history and version views show it.
#include <git2.h>

#include <cstdint>
#include <string>

namespace zelt::git_sync {

// The commit's time (its own time-zone offset ignored) as the UTC text
// "%Y-%m-%dT%H:%M:%SZ"; the empty text when the date is out of range.
std::string format_commit_time(const git_commit* commit);
// The same for seconds since the Unix epoch.
std::string format_commit_seconds(std::int64_t seconds);

}  // namespace zelt::git_sync
