#include "git_sync/folder_size.h"

#include <sys/stat.h>

#include <system_error>
#include <vector>

namespace zelt::git_sync {

namespace fs = std::filesystem;

std::uint64_t repository_folder_size(const fs::path& folder) {
  std::uint64_t total = 0;
  // Folders still to list; a list rather than recursion, so depth costs no stack.
  std::vector<fs::path> pending{folder};
  while (!pending.empty()) {
    fs::path dir = std::move(pending.back());
    pending.pop_back();
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) continue;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      struct stat st {};
      if (::lstat(it->path().c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) pending.push_back(it->path());
      else total += static_cast<std::uint64_t>(st.st_size);
    }
  }
  return total;
}

}  // namespace zelt::git_sync
