/*
 * Finds waiting leaves by scanning the team sync root anew on each call, so the marker files on
 * disk are the only record consulted.
 */
#include "team/tick/pending_leaves.h"

#include <algorithm>
#include <system_error>

#include "core/ids.h"
#include "git_sync/sync_dirs.h"
#include "team/leaving_marker.h"

namespace zelt::team {

namespace fs = std::filesystem;

std::vector<std::string> list_pending_leaves(const fs::path& data_dir) {
  std::vector<std::string> ids;
  std::error_code ec;
  fs::directory_iterator it(git_sync::team_sync_root(data_dir), ec);
  if (ec) return ids;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    if (!is_uuid_text(name)) continue;
    std::error_code status_ec;
    // symlink_status does not follow links, and a missing marker is not a regular file, so both
    // are passed over.
    if (fs::is_regular_file(fs::symlink_status(it->path() / kLeavingMarker, status_ec))) ids.push_back(name);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace zelt::team
