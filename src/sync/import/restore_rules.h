#pragma once
// A deleted record brought back by a restore: whether the restore outranks a
// deletion, and binding a restored case's chats to it again. The caller holds
// the database guard and the import's transaction.
#include <filesystem>
#include <string_view>

#include "core/db/connection.h"
#include "core/seams.h"
#include "sync/tree/sync_tree.h"

namespace zelt::sync {

// Whether the record's restore, here (sync_restores) or in the tree
// (restored/<table>/<id>.json, counted only when its time is not in the
// future), is at least as late as the deletion: a tie goes to the restore. A
// failing look-up, a missing or unreadable restore file read as no restore.
bool restored_after_deletion(db::Connection& conn, const platform::Clock& clock, const SyncTree& tree,
                             std::string_view table, std::string_view record_id, std::string_view deleted_at);

// Binds again to the case the chats its deletion unbound, when chats can name a
// case and the case exists. AppError Database.
void rebind_case_chats(db::Connection& conn, const platform::Clock& clock, std::string_view case_id);

}  // namespace zelt::sync
