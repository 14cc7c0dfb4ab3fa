#pragma once
// What one merge may take from a teammate's commits into the working tree.
// libgit2 holds a whole file in memory to write it, and a file of zeros packs
// to almost nothing, so a few megabytes fetched could otherwise ask for
// gigabytes. Zelt itself sends any file above 40 MiB in pieces; the total is
// the bundle import's own cap. Tests lower them.
#include <cstdint>

namespace zelt::git_sync {

struct GitTreeLimits {
  std::uint64_t max_file_bytes = std::uint64_t{256} << 20;  // 256 MiB
  std::uint64_t max_total_bytes = std::uint64_t{64} << 30;  // 64 GiB
};

}  // namespace zelt::git_sync
