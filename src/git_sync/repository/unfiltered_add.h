#pragma once
// Adding a working-tree file to the index with its bytes as they are, for a
// repository whose attributes change no byte (plain_attributes.h): the entry
// is the one git_index_add_bypath makes, without loading filters for it.
#include <git2.h>

#include <filesystem>

namespace zelt::git_sync {

// Adds the regular file at `path` (relative to `workdir`) to the index: its
// bytes written as a blob, the entry's times, ids, size and mode taken from
// the file as libgit2 takes them. False, with nothing done, when the path is
// no regular file, the index ignores case or holds a conflict for the path:
// git_index_add_bypath handles those. Throws the git error or AppError Io.
bool add_unfiltered(git_index* index, const std::filesystem::path& workdir, const char* path);

}  // namespace zelt::git_sync
