#pragma once
// Removing what a left space leaves on disk. These removals cannot be undone,
// so each path is judged where it really is: only a name inside the data
// directory, reached without leaving it, is ever removed, and a link goes as a
// link, never followed.
#include <filesystem>
#include <optional>
#include <vector>

namespace zelt::team {

// The path with its parent folder resolved, when that parent lies inside the
// resolved data directory and the path ends in a real name; none otherwise
// (for example when `figures`, `workspace` or `sync/spaces` is itself a link
// leading out).
std::optional<std::filesystem::path> contained_path(const std::filesystem::path& data_dir,
                                                    const std::filesystem::path& path);

// Removes each path, in order, that contained_path admits: a link as a link, a
// folder with everything below it (links inside are not followed), anything
// else as a file when it exists. Failures are ignored.
void remove_paths(const std::filesystem::path& data_dir, const std::vector<std::filesystem::path>& paths);

// Whether a file path some record names lies inside <data>/documents once both
// are resolved (compared name by name, so ".." and links cannot lead out).
// A relative path names nothing certain and is never inside.
bool is_inside_documents(const std::filesystem::path& data_dir, const std::filesystem::path& file_path);

}  // namespace zelt::team
