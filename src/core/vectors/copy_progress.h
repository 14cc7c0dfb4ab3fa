#pragma once
// Where a copy of table rows kept in memory stands against the database: the
// connection it was read from, that connection's data version (which moves
// when another connection commits) and schema version (a table dropped or
// made again loses its rows without a recorded change), and how far its first
// reading, a slice of rows by rowid per hold of the guard, has come. Used
// under the guard.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/db/connection.h"
#include "core/db/slot.h"

namespace zelt {

class CopyProgress {
 public:
  // Starts recording the tables' changes and tells whether the copy must be
  // read again from the start: never read, read from another connection,
  // another connection has committed since, or the schema changed.
  bool stale(db::Connection& conn, std::span<const std::string_view> tables);
  // Starts over: the changes recorded so far are dropped (the reading covers
  // them), and the first reading begins at the lowest rowid.
  void begin(db::Connection& conn, std::span<const std::string_view> tables);

  bool reading() const { return reading_; }
  std::int64_t next_rowid() const { return next_rowid_; }
  // After a slice that asked for `asked` rows, got `got`, the last of rowid `last`.
  void advance(std::optional<std::int64_t> last, std::size_t got, std::size_t asked);

  // Whether changes wait in any of the tables.
  static bool pending(db::Connection& conn, std::span<const std::string_view> tables);
  // Whether the copy is exactly what the database holds now.
  bool current(db::Connection& conn, std::span<const std::string_view> tables);

 private:
  std::uint64_t serial_ = 0;
  std::int64_t data_version_ = 0;
  std::int64_t schema_version_ = 0;
  bool started_ = false;
  bool reading_ = false;
  std::int64_t next_rowid_ = 0;
};

// How long one hold of the guard keeps reading: whatever the rows cost (their
// pages may have to come from the disk), another command waits at most about
// this long, plus one small batch.
class HoldBudget {
 public:
  static constexpr std::chrono::microseconds kHold{1000};
  explicit HoldBudget(std::chrono::microseconds length) : until_(std::chrono::steady_clock::now() + length) {}
  bool spent() const { return std::chrono::steady_clock::now() >= until_; }

 private:
  std::chrono::steady_clock::time_point until_;
};

// One hold's reading of a copy: from the start when it is stale, then the
// first reading's batches, then the recorded changes' batches, until the
// budget is spent; recorded changes that were lost start the copy over.
// Answers whether more is left.
template <typename Changes, typename ReadFirst, typename ReadChanged>
bool read_within_budget(db::Connection& conn, CopyProgress& progress, std::span<const std::string_view> tables,
                        Changes& changes, const HoldBudget& budget, ReadFirst read_first, ReadChanged read_changed) {
  if (progress.stale(conn, tables)) {
    progress.begin(conn, tables);
    changes.start_over = true;
  }
  while (progress.reading()) {
    read_first(conn, changes);
    if (budget.spent()) return progress.reading() || CopyProgress::pending(conn, tables);
  }
  while (CopyProgress::pending(conn, tables)) {
    if (!read_changed(conn, changes)) {
      progress.begin(conn, tables);
      changes = Changes{};
      changes.start_over = true;
      return true;
    }
    if (budget.spent()) break;
  }
  return CopyProgress::pending(conn, tables);
}

// Brings a copy up to the database a slice at a time: each slice is read under
// the guard, in small batches until its budget is spent, and applied outside
// it, so a search never waits behind the whole catch-up; `read_step` answers
// whether more is left.
template <typename Changes, typename ReadStep, typename Apply>
void catch_up_in_slices(db::DatabaseSlot& slot, std::chrono::microseconds hold, ReadStep read_step, Apply apply) {
  for (;;) {
    Changes changes;
    bool more;
    {
      db::DatabaseGuard guard(slot);
      const HoldBudget budget(hold);
      more = read_step(guard.conn(), changes, budget);
    }
    apply(changes);
    if (!more) return;
    db::let_waiting_threads_in(slot);
  }
}

}  // namespace zelt
