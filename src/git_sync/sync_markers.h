#pragma once
// The marker files of a sync folder (base-commit, import-pending, no-base,
// waiting), which carry what one run leaves unfinished to the next. Writes and
// removals are best effort: a run reads what it finds, so a marker that could
// not be written costs at most one more import, never data.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::git_sync {

bool marker_exists(const std::filesystem::path& sync_dir, std::string_view name);
// The marker's text; none when it is missing or unreadable.
std::optional<std::string> read_marker(const std::filesystem::path& sync_dir, std::string_view name);
// Writes through a temporary file and a rename; failures are ignored.
void write_marker(const std::filesystem::path& sync_dir, std::string_view name, std::string_view text);
// Failures (and a missing marker) are ignored.
void remove_marker(const std::filesystem::path& sync_dir, std::string_view name);

}  // namespace zelt::git_sync
