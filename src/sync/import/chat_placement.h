#pragma once
// Chats belong to their person and follow them through the personal space; a
// chat may be bound to a team space and one of its cases. These routines make a
// chat record wait until this computer has its space or case, and keep a chat's
// local binding when the incoming record does not carry one. The caller holds
// the database guard.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/db/connection.h"
#include "core/json.h"
#include "sync/tables/synced_tables.h"
#include "sync/tree/sync_tree.h"

namespace zelt::sync {

// For a record of the four chat tables: the space or case its chat needs that
// this computer does not have, as "space:{id}" or "case:{id}". A case deleted
// here is not waited for. The chat of a message, attachment or summary is
// looked for here first and then in the tree; one found in neither needs
// nothing. AppError Database.
std::optional<std::string> find_missing_chat_reference(db::Connection& conn, const SyncTree& tree,
                                                       std::string_view table, const Json& row);

// For an incoming chat_sessions row: the exported `space_case_id` becomes the
// chat's `investigation_id` when that case exists here and is never written
// itself; a row that names no space leaves the local chat's space and case as
// they are. AppError Database.
void adopt_session_case(db::Connection& conn, const SyncedTable& table, Json& row);

// Gives a local chat without a space the incoming row's space (and its case,
// unless it has one). Only for a row with text `id` and `space_id`.
void adopt_session_space(db::Connection& conn, const Json& row);
// The local chat's row as adopt_session_space leaves it, for a decision made
// before that write.
void adopt_session_space_in(Json& local_row, const Json& row);

}  // namespace zelt::sync
