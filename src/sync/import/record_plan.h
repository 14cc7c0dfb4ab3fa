#pragma once
// What the import does with one record file of a table, decided before
// anything is written: the acceptance steps, the local deletion, the twins and
// the merge decision. The import carries a plan out; the listing of incoming
// changes only reads it, so the two follow one set of rules. Planning reads
// only; the caller holds the database guard.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"
#include "sync/import/import_context.h"
#include "sync/import/record_checks.h"
#include "sync/merge/record_merge.h"
#include "sync/tables/scope_tests.h"
#include "sync/tables/synced_tables.h"
#include "sync/tree/record_files.h"
#include "sync/tree/sync_tree.h"

namespace zelt::sync {

enum class RecordStep {
  Ignored,              // not a record file, or passed over without a count
  Warned,               // `warning` says why
  Waiting,              // its chat's space or case is not here yet (`awaited`)
  LeftOutOfSpace,       // a row of another space, or one moved out of this one
  DeletedHere,          // the local deletion stands
  TwinKeepsPlace,       // a local twin holds its natural key: counted and stamped only
  IndexIntoTwin,        // an index deleted here and edited there: its paragraphs go to the local twin
  IndexMergedIntoTwin,  // the index and its local copy join the twin that holds its key
  Decided,              // written as `decision` says
};

// What becomes of a local twin before an incoming record without a local row
// (or an index with one) is written.
enum class TwinFate {
  Kept,      // no twin in the way
  Deleted,   // the tree's deletion of the twin beats it: the twin is deleted
  Absorbed,  // the tree deletes the twin index: its paragraphs join the incoming row first
};

struct RecordPlan {
  RecordStep step = RecordStep::Ignored;
  Record record;                       // as it would be written
  std::string warning;                 // for Warned
  std::string awaited;                 // for Waiting: "space:{id}" or "case:{id}"
  std::vector<std::string> notes;      // warnings that let the record through
  std::optional<Json> local;           // the local row as the decision saw it
  std::vector<std::string> present;    // the row's members that are local columns, ascending
  bool adopt_session_space = false;    // a local chat without a space takes the row's
  bool drop_local_tombstone = false;   // an edit there after the deletion here brings it back
  std::optional<std::string> twin;     // the twin of TwinKeepsPlace, IndexInto…, or of `twin_fate`
  TwinFate twin_fate = TwinFate::Kept;
  bool counts_as_match = false;        // an index that took its local copy's key counts as matched
  MergeDecision decision{MergeOutcome::Unchanged};
  std::optional<std::string> local_stamp;
  std::optional<std::string> seen;     // the stamp recorded at the last sync
  std::optional<std::string> seen_space;  // the space it was recorded for
};

// Local references that follow spine slots whose ids an import would change,
// for a listing that runs before those changes are made: from → to.
struct SlotRekeys {
  std::unordered_map<std::string, std::string> incoming;  // incoming id → the local twin it maps to
  std::unordered_map<std::string, std::string> local_moves;
  std::set<std::string> replaced_twins;                   // local twins an incoming slot replaces
};

class RecordPlanner {
 public:
  // `rekeys`: the spine-slot changes not yet made in the database (listing);
  // null when they were made already (import).
  RecordPlanner(db::Connection& conn, const SyncTree& tree, const ImportContext& context, const SyncedTable& table,
                SpaceScope& scope, const std::unordered_map<std::string, std::string>& rekeyed_slots,
                const SlotRekeys* rekeys = nullptr);

  // The plan for the listed file. AppError Io when it cannot be read, Database
  // on a failed look-up.
  RecordPlan plan(const std::string& path);
  // The same for a file read and checked already (RecordReadAhead).
  RecordPlan plan(const std::string& path, CheckedRecord checked);

  const std::set<std::string>& column_set() const { return column_set_; }
  const std::vector<std::string>& columns() const { return columns_; }
  // Every member name of an incoming row that is no local column, once, in the
  // order first met.
  const std::vector<std::string>& dropped() const { return dropped_; }

 private:
  std::vector<std::string> present_columns_noting_dropped(const Json& row);
  void place_file_location(const std::string& path, RecordPlan& plan);
  bool passes_local_deletion(RecordPlan& plan);
  bool settle_twins(RecordPlan& plan);
  std::optional<std::string> natural_twin(const Json& row);
  void decide(RecordPlan& plan);

  db::Connection& conn_;
  const SyncTree& tree_;
  const ImportContext& context_;
  const SyncedTable& table_;
  SpaceScope& scope_;
  const std::unordered_map<std::string, std::string>& rekeyed_slots_;
  const SlotRekeys* rekeys_;
  const std::vector<std::string> columns_;
  const std::set<std::string> column_set_;
  const std::vector<std::string_view> columns_sorted_;  // views into column_set_, ascending
  const bool is_index_;
  const bool moves_out_;  // the personal space, and a record of the table once moved out of it
  std::vector<std::string> dropped_;
};

}  // namespace zelt::sync
