#pragma once
// Which files of a space the index may read: the notes found by walking the
// whole space folder, or those of a list of paths the page names, each with
// the modification time and size that tell an unchanged file from a changed one.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::workspace {

// A larger file is never indexed; a file of exactly this size is.
inline constexpr std::uint64_t kMaxIndexedFileBytes = 2'097'152;

struct IndexCandidate {
  std::string path;   // relative to the space folder, "/" between components
  std::string mtime;  // mtime_millis_text of its modification time
  std::uint64_t size = 0;
  bool operator==(const IndexCandidate&) const = default;
};

// Whether the name's extension (after its last "."), lower-cased in ASCII, is
// md, markdown, txt, htm or html.
bool is_indexable_file(const std::filesystem::path& path);

// Whole milliseconds since 1970 in decimal; "" for a time before 1970. Only
// ever compared for equality.
std::string mtime_millis_text(const struct timespec& modified);

// Every indexable regular file below the space folder, depth first in the
// file system's order. Hidden names are passed over, links are never
// followed, and whatever cannot be read is skipped without error.
std::vector<IndexCandidate> walk_space_for_index(const std::filesystem::path& space);

// The requested paths that name an indexable regular file inside the space
// folder, in the order given. Empty paths, paths with "..", absolute and
// drive-letter paths are passed over, and so is a path that leads out of the
// space through a link: its file must not reach the index.
std::vector<IndexCandidate> list_requested_index_files(const std::filesystem::path& space,
                                                       const std::vector<std::string>& paths);

}  // namespace zelt::workspace
