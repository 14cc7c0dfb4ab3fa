#pragma once
// Two computers that each made the same spine slot (same space, machine and
// title) hold it under different ids. The byte-wise smaller id wins on every
// computer: the slot and the references that follow it (kb_nodes.spine_slot_id,
// spine_slots.parent_id) take that id. Runs over the tree's spine-slot records
// before they are imported, inside the import's transaction.
#include <filesystem>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"
#include "sync/tables/scope_tests.h"
#include "sync/space/sync_reports.h"
#include "sync/tables/synced_tables.h"
#include "sync/tree/sync_tree.h"

namespace zelt::sync {

// For each incoming slot without a local row of its id but with a local twin:
// a smaller incoming id replaces the twin (references moved to it, the twin and
// its seen stamp deleted, counted in matched_by_key; the record pass then
// inserts it); a larger one is mapped to the twin in `report.rekeyed_slots`
// and local references to it move to the twin. A file that cannot be read ends
// the import (AppError Io); one that does not pass the record checks, does not
// belong here, or will not be written (deleted here, moved out) is passed over.
void rekey_spine_slots(db::Connection& conn, const SyncTree& tree, const std::vector<std::string>& files,
                       const SyncedTable& table, SpaceScope& scope, const std::set<std::string>& local_columns,
                       ImportReport& report);

// One change of rekey_spine_slots, decided before it is made.
struct SlotRekey {
  std::string incoming_id;
  std::string twin_id;
  bool incoming_wins = false;  // the smaller incoming id replaces the twin
};

// The changes rekey_spine_slots would make, in file order, writing nothing.
std::vector<SlotRekey> plan_spine_rekeys(db::Connection& conn, const SyncTree& tree,
                                         const std::vector<std::string>& files, const SyncedTable& table,
                                         SpaceScope& scope, const std::set<std::string>& local_columns);

// Replaces the row's spine-slot references to an incoming id that was mapped to
// a local twin.
void follow_rekeyed_slots(const SyncedTable& table, Json& row,
                          const std::unordered_map<std::string, std::string>& rekeyed_slots);

}  // namespace zelt::sync
