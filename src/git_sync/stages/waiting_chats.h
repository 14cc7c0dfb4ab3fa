#pragma once
// Before a repository replaces what this computer holds: the chat records of
// its tree that would have to wait here, because their space, case or chat
// session is missing on this computer.
#include <cstdint>

#include "core/db/connection.h"
#include "sync/tree/sync_tree.h"

namespace zelt::git_sync {

// Over the chat tables of the synced tables, in their order; a record file
// that does not parse is skipped. Listing, reading and database errors are
// thrown. The caller holds the database guard.
std::uint64_t count_waiting_chat_records(const sync::SyncTree& tree, db::Connection& conn);

}  // namespace zelt::git_sync
