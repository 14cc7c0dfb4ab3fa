#pragma once
// The rows written on one connection in the tables someone watches: the rowid
// of every row inserted, updated (before and after) or deleted, through any
// statement (the page's SQL, triggers and foreign-key actions, the rows a
// REPLACE deletes), from the moment the table is first watched. Changes later
// rolled back are recorded too: a reader re-reads what was written and so
// always ends at what the database holds. Touched only under the guard.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

struct sqlite3;

namespace zelt::db {

class RowChanges {
 public:
  // More pending rows than this in one table are dropped and the table marked
  // overflowed: its reader starts over from the table itself.
  static constexpr std::size_t kMaxPending = std::size_t{1} << 18;

  // Records `table` (of the main database) from now on; once is enough.
  void watch(std::string_view table);

  struct Taken {
    std::vector<std::int64_t> rowids;
    bool overflowed = false;  // rows were lost: read the table again whole
  };
  // Up to `at_most` of the table's pending rowids (in no order), forgotten here.
  Taken take(std::string_view table, std::size_t at_most);
  // Whether the table has rows pending (or lost).
  bool pending(std::string_view table) const;
  // Forgets the table's pending rows (its reader reads it whole instead).
  void clear(std::string_view table);

  // Called by SQLite before each change of a rowid table.
  void record(const char* database, const char* table, std::int64_t old_rowid, std::int64_t new_rowid, int op);

 private:
  struct Watched {
    std::string name;
    std::unordered_set<std::int64_t> rows;
    bool overflowed = false;
  };
  Watched* find(std::string_view table);
  const Watched* find(std::string_view table) const;

  std::vector<Watched> watched_;
};

// Installs the recording on the connection (SQLite's pre-update hook).
void record_row_changes(sqlite3* db, RowChanges& changes);

}  // namespace zelt::db
