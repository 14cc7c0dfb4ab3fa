#pragma once
// The "Recently deleted" rows and restore marks of a space whose data leaves
// this computer. Run while the space's rows still exist: copies without a space
// id are found through the rows they hung on. The caller holds the database
// guard.
#include <string_view>

#include "core/db/connection.h"

namespace zelt::team {

// Deletes, in turn and without a transaction: the space's link copies without a
// space id (knowledge links through their nodes, case links through their case,
// present or deleted), the chat records of its deleted cases, its copies and its
// sync_restores rows. Stops at the first failure. AppError Database.
void purge_space_deleted_records(db::Connection& conn, std::string_view space_id);

}  // namespace zelt::team
