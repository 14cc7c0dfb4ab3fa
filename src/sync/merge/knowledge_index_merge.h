#pragma once
// Knowledge indexes written on two computers are joined paragraph by paragraph
// instead of one side replacing the other. Every change first keeps the old row
// as a version with the reason "agent"; failures of those versions never stop
// a merge.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"
#include "core/seams.h"
#include "sync/tables/synced_tables.h"
#include "sync/tree/sync_tree.h"

namespace zelt::sync {

// Appends the paragraphs of each row's `content_md` and `pending_additions_md`,
// in list order, to the stored index; its `version` grows by one and
// `updated_at` is now, even when nothing was added. AppError Database, also
// when the index is not stored.
void merge_knowledge_index_text(db::Connection& conn, const platform::Clock& clock, std::string_view space_id,
                                std::string_view index_id, const std::vector<Json>& rows);

// Folds the incoming index, and the local copy under its id, into the local twin
// holding the same natural key, then deletes the copy. The copy's texts are left
// out when they equal the base row's (it was not edited since the last sync).
void merge_index_into_twin(db::Connection& conn, const platform::Clock& clock, std::string_view space_id,
                           std::string_view twin_id, std::string_view incoming_id, const Json& local_row,
                           const Json& incoming_row, const std::optional<Json>& base_row);

// Whether the incoming tree deletes the stored twin: it holds the twin's
// deletion file, the twin is stored, and the table has one key column.
// AppError Database when the twin cannot be read.
bool tree_deletes_twin(db::Connection& conn, const SyncTree& tree, const SyncedTable& table,
                       std::string_view twin_id);

// When the incoming tree deletes the local twin of an incoming index: the twin's
// paragraphs are folded into the incoming row (its stamp set to now and its
// `version` raised when that added anything) and the twin is deleted, so the
// incoming row can be inserted. False, with nothing changed, when the tree holds
// no tombstone of the twin, the twin is not stored, or the table has more than
// one key column.
bool absorb_deleted_twin(db::Connection& conn, const platform::Clock& clock, const SyncTree& tree,
                         const SyncedTable& table, std::string_view space_id, std::string_view twin_id,
                         Json& incoming_row);

}  // namespace zelt::sync
