#pragma once
// The commits of a space's repository, newest first: which computer synced
// when, with what message, and how many files each commit touched. Reads only
// the local repository.
#include <cstdint>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"

namespace zelt::git_sync {

struct HistoryEntry {
  std::string id;       // 40 lower-case hexadecimal digits
  std::string machine;  // the author's name without its leading "Zelt on "
  std::string time;     // format_commit_time
  std::string message;  // the summary; empty when there is none or it is not UTF-8
  std::uint64_t files_changed = 0;
};

// At most `steps` commits from HEAD, by commit time. A folder without a
// repository, or a repository without commits, has none. Only the start of the
// walk can fail (the AppError of describe_git_error); a walk that fails on
// the way ends there, with the commits read so far.
std::vector<HistoryEntry> read_repository_history(const std::filesystem::path& workdir, std::uint32_t steps);

// The number of walk steps a request asks for: 20 by default, 1 to 200.
std::uint32_t history_steps(const std::optional<std::uint32_t>& limit);

// {"id","machine","time","message","files_changed"} in this order, per entry.
Json history_json(const std::vector<HistoryEntry>& entries);

}  // namespace zelt::git_sync
