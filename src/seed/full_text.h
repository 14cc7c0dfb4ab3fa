#pragma once
// The two full-text indexes the set-up makes: `kb_nodes_fts` over the knowledge
// nodes and `workspace_chunks_fts` over the workspace notes, each an FTS5
// external-content table kept current by three triggers.
#include "core/core.h"
#include "core/db/connection.h"

namespace zelt {

// Makes (or re-makes, when it lacks `aliases`) the node index and its triggers
// in one transaction, and rebuilds it when its row count differs from
// `kb_nodes`. A failure rolls back and is logged; the index as it was stays.
void ensure_node_index(Core& core, db::Connection& conn);
// The workspace index and its triggers, each statement by itself; failures are logged.
void ensure_workspace_index(Core& core, db::Connection& conn);
// Both, under one hold of the guard. Never throws.
void ensure_full_text_indexes(Core& core);

}  // namespace zelt
