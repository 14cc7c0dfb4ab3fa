#pragma once
// How much disk a repository folder takes.
#include <cstdint>
#include <filesystem>

namespace zelt::git_sync {

// The bytes of every entry below the folder, each counted by its own metadata.
// Symbolic links count as themselves and are never followed, so a link in a
// working tree (repository content may hold one, even `loop -> .`) can neither
// recurse nor count a folder elsewhere. Unlistable folders count 0, entries
// whose metadata cannot be read are skipped. Never fails.
std::uint64_t repository_folder_size(const std::filesystem::path& folder);

}  // namespace zelt::git_sync
