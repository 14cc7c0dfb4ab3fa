#pragma once
// The paths git refuses to check out: a name that is empty, "." or "..", or
// that some file system takes for ".git" (in any case; on NTFS with trailing
// dots and blanks, an alternate stream or the short name GIT~1; on HFS with
// the code points it ignores), and a link named like ".gitmodules". libgit2
// fails a whole checkout at the first one, and Zelt never writes any: its
// exports leave ".git" out and libgit2 would not stage them. The rules of all
// systems apply everywhere, so that every teammate's computer agrees.
#include <cstddef>
#include <optional>
#include <string_view>

namespace zelt::git_sync {

// Where the path's first refused name ends (the length of the path up to and
// with that name), or none when git writes the whole path. `is_link`: the
// entry is a symbolic link.
std::optional<std::size_t> refused_path_end(std::string_view path, bool is_link);

}  // namespace zelt::git_sync
