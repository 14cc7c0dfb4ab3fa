#pragma once
// The share temporary tables: for each of the ten tables whose rows move with a
// machine, a connection-local table of the ids selected to move. The selection
// (select_share_rows) fills them, the preview counts them, the move
// (move_selected_rows) rewrites what they hold. They live as long as the
// connection and are emptied before each selection and after each use, inside
// the caller's transaction; the caller holds the database guard.
#include <span>
#include <string_view>

#include "core/db/connection.h"

namespace zelt::sync {

// A table that a move rewrites and its temporary table of selected ids.
struct ShareTable {
  std::string_view table;
  std::string_view temp;  // its name inside the temp schema
};

// The ten pairs in their fixed order: equipment_registry → share_registry,
// spine_slots → share_slots, spine_ops_log → share_ops, knowledge_indexes →
// share_kidx, system_indexes → share_sidx, teaching_events → share_teach,
// kb_documents → share_docs, kb_nodes → share_nodes, pending_kb_links →
// share_pending, investigations → share_cases. The only table names the share
// statements are made of.
std::span<const ShareTable> share_tables();

// Creates each temporary table "(id TEXT PRIMARY KEY)" when missing and empties
// it, in the fixed order. AppError Database.
void reset_share_temp_tables(db::Connection& conn);

}  // namespace zelt::sync
