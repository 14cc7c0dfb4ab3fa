#pragma once
// Taking a space's rows off this computer without it looking like deletions:
// no tombstone a later sync would push to the team, no "Recently deleted" row,
// no record of a case's chats. The space's own sync bookkeeping goes with its
// rows; every other space's traces stay as they were. The caller holds the
// database guard (and, for a team space being removed, the sync lock).
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/db/connection.h"

namespace zelt::sync {

// Rows removed per table name, and workspace entries removed under
// "workspace". Ordered by key; a later count under the same key replaces the
// earlier one.
using PurgeCounts = std::map<std::string, std::int64_t, std::less<>>;

// In one transaction: the space's rows of the knowledge tables, their traces
// and the space's tombstones and seen marks of those tables. Cases, chats and
// profiles stay. AppError Database, with nothing changed.
PurgeCounts purge_space_knowledge_rows(db::Connection& conn, std::string_view space_id);

// The knowledge rows (committed on their own first), then in a second
// transaction the cases, chats and profiles with their marks, the space's
// workspace seen marks and conflicts, then the workspace folder's entries.
// With `record_folder` (laid out like a sync tree), a case of the space that a
// chat of another space points to stays when its record file is there. A
// failure of the second transaction is returned with the knowledge rows
// already gone and the rest as it was; running again completes the purge.
// AppError Database.
PurgeCounts purge_space_rows(db::Connection& conn, std::string_view space_id, const std::filesystem::path& data_dir,
                             const std::optional<std::filesystem::path>& record_folder = std::nullopt);

}  // namespace zelt::sync
