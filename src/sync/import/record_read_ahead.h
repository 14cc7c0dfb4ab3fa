#pragma once
// The record files of one table's listing, read and checked on several cores
// ahead of the pass that plans and writes them. Reading and parsing a file
// depends on nothing but the file, so only the order in which the pass takes
// the records matters, and that stays the listing's: every warning and write
// comes in the order a one-by-one pass gives. A few hundred records at most
// wait in memory.
#include <string>
#include <vector>

#include "core/ordered_read_ahead.h"
#include "sync/import/record_checks.h"
#include "sync/tables/synced_tables.h"
#include "sync/tree/sync_tree.h"

namespace zelt::sync {

class RecordReadAhead {
 public:
  // `paths` must outlive the reader.
  RecordReadAhead(const SyncTree& tree, const std::vector<std::string>& paths, const SyncedTable& table);

  // The next listed path's file, checked; nothing read for a path that is no
  // record file name. A file that cannot be read fails here, at its turn
  // (AppError Io), as reading it then would.
  CheckedRecord next() { return ahead_.take_next(); }

 private:
  OrderedReadAhead<CheckedRecord> ahead_;
};

}  // namespace zelt::sync
