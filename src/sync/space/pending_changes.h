#pragma once
// What of a space has changed on this computer since its last sync, measured
// against the stamps the last export or import recorded in sync_seen: counted
// cheaply for the status and the automatic sync, or listed for people. Both run
// on the caller's connection under its database guard and change nothing.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/db/connection.h"
#include "sync/space/change_vocabulary.h"
#include "sync/export/export_context.h"

namespace zelt::sync {

struct PendingCount {
  std::uint64_t count = 0;
  // The newest timed change, "%Y-%m-%dT%H:%M:%S.mmmZ"; none when only untimed
  // changes (deletions) are pending, or none at all.
  std::optional<std::string> newest_change_at;
};

// Changed and new records of the included tables, deletions of records a sync
// carried, and workspace files whose modification time differs from their stamp.
PendingCount count_pending_changes(db::Connection& conn, std::string_view space_id,
                                   const std::filesystem::path& data_dir, const SyncInclude& include);

// The same changes described one by one ("A", "M", "D"); detail-table rows only
// counted in `folded`. With the repository's working tree, modified records name
// their changed fields and modified text files their changed line counts. A
// workspace file whose time changed but whose content did not is left out.
ChangeList list_pending_changes(db::Connection& conn, std::string_view space_id,
                                const std::filesystem::path& data_dir, const SyncInclude& include,
                                const std::optional<std::filesystem::path>& repository_root);

}  // namespace zelt::sync
