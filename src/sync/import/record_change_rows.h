#pragma once
// The change rows of planned records: what a record's plan adds ("A"), updates
// ("U") or decides between two versions of ("C"), told as every change list
// tells it. The listing before an import notes the plans it makes; a sync run's
// import notes its own plans as it carries them out, so each incoming record is
// read, parsed and planned once per run. Noting reads the database (a new
// record's parents, the base version of one changed on both sides) and writes
// nothing; the caller holds the database guard.
#include <map>
#include <optional>
#include <string>

#include "core/db/connection.h"
#include "core/json.h"
#include "sync/import/import_context.h"
#include "sync/import/record_plan.h"
#include "sync/space/change_vocabulary.h"
#include "sync/tables/synced_tables.h"
#include "sync/tree/sync_tree.h"

namespace zelt::sync {

class RecordChangeRows {
 public:
  // Machine ids become names through the tree's machines/ files, else the
  // manifest's machine name. The manifest reader's error when the tree has none.
  RecordChangeRows(const SyncTree& tree, const ImportContext& context);

  // Notes the change the plan makes, if any, into `changes()`: a row; a row of a
  // detail table counted in `folded`; a new record whose parent is neither here
  // nor in the tree counted in `left_out`. AppError Database on a failed look-up.
  void note(db::Connection& conn, const SyncedTable& table, const RecordPlan& plan);

  ChangeList& changes() { return changes_; }
  const std::map<std::string, std::string>& machine_names() const { return names_; }
  const std::string& fallback_machine() const { return fallback_; }

 private:
  std::optional<ChangeRow> describe(db::Connection& conn, const SyncedTable& table, const RecordPlan& plan);

  const SyncTree& tree_;
  const ImportContext& context_;
  std::string fallback_;
  std::map<std::string, std::string> names_;
  ChangeList changes_;
};

// How an evidence item of a case is told apart from the others: "u:{uid}",
// else "t:{at}", else "x:{text}" (the empty text when it has none).
std::string evidence_item_key(const Json& item);

}  // namespace zelt::sync
