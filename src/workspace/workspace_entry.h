#pragma once
// One listed file or folder of the workspace, as listings and name searches
// answer it, and the one order they are sorted in.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/json.h"

namespace zelt::workspace {

struct WorkspaceEntry {
  std::string name;  // invalid UTF-8 replaced by U+FFFD
  std::string path;  // relative to the workspace root
  bool is_dir = false;  // of the entry itself: a link to a folder is no folder
  std::uint64_t size = 0;
  std::string modified_at;

  // {name, path, is_dir, size, modified_at}, in that order.
  Json to_json() const;
};

// The entry at `path` from its own metadata (links not followed).
WorkspaceEntry make_entry(const std::filesystem::path& path, const struct stat& own, const std::filesystem::path& root);

// A modification time cut to whole seconds in UTC ("2025-01-31T08:15:02+00:00");
// the empty text for a time before 1970.
std::string modified_at_text(const struct timespec& modified);

// Folders first, then by the name fully lower-cased, compared byte by byte (a
// prefix first); entries of equal keys keep their order.
void sort_entries(std::vector<WorkspaceEntry>& entries);

}  // namespace zelt::workspace
