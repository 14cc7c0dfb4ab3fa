#pragma once
// How much of a git sync runs: fetch and merge only, also import, export and
// push only, or everything. The wire names are the ones the page and the sync
// log use.
#include <optional>
#include <string_view>

namespace zelt::git_sync {

enum class SyncMode {
  Fetch = 0,  // "fetch": fetch and merge
  Pull = 1,   // "pull": fetch, merge and import
  Push = 2,   // "push": export, commit and push (promoted to a sync when the data has no base)
  Sync = 3,   // "sync": all of it
};

std::string_view sync_mode_name(SyncMode mode);
// The mode of a wire name; none for any other text.
std::optional<SyncMode> parse_sync_mode(std::string_view name);

}  // namespace zelt::git_sync
