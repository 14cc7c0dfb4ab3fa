#pragma once
// Where a copy of table rows kept in memory stands against the database: the
// connection it was read from, that connection's schema version (a table
// dropped or made again loses its rows without a recorded change), the data
// version (which moves when another connection commits) at which its last
// sweep began, and how far that sweep has come. A sweep reads every row again,
// a slice by rowid per hold of the guard, over what the copy holds: nothing is
// emptied first, and the rows a sweep did not meet are dropped at its end.
// Another connection's commits leave no recorded change, so the catch-up of a
// search sweeps once when any came since the last sweep began, and commits
// made while it sweeps, later than the search, never start it over. Used under
// the guard.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "core/db/slot.h"

namespace zelt {

// What a catch-up takes in: everything committed before it began, or, for a
// ranking tried again in the same search, only what was written on this
// connection since.
enum class CatchUpReach { Everything, OwnWrites };

class CopyProgress {
 public:
  // Starts recording the tables' changes and tells whether a sweep must begin:
  // never read, read from another connection, the schema changed, or (with
  // `outside_commits`) another connection has committed since the last sweep
  // began.
  bool stale(db::Connection& conn, std::span<const std::string_view> tables, bool outside_commits);
  // Begins a sweep at the lowest rowid; the changes recorded so far are
  // dropped (the sweep reads their rows).
  void begin(db::Connection& conn, std::span<const std::string_view> tables);

  bool sweeping() const { return sweeping_; }
  // The number of the sweep under way or last made; the copy tags each row it
  // reads with it.
  std::uint64_t sweep() const { return sweep_; }
  std::int64_t next_rowid() const { return next_rowid_; }
  // After a slice that asked for `asked` rows, got `got`, the last of rowid `last`.
  void advance(std::optional<std::int64_t> last, std::size_t got, std::size_t asked);

  // Whether changes wait in any of the tables.
  static bool pending(db::Connection& conn, std::span<const std::string_view> tables);
  // Whether the copy holds every row as it stood when its catch-up began and
  // nothing written on this connection since waits to be read.
  bool current(db::Connection& conn, std::span<const std::string_view> tables);

 private:
  std::uint64_t serial_ = 0;
  std::int64_t data_version_ = 0;  // when the last sweep began
  std::int64_t schema_version_ = 0;
  bool started_ = false;
  bool sweeping_ = false;
  std::uint64_t sweep_ = 0;
  std::int64_t next_rowid_ = 0;
};

// The rows of the copy (rowid → where it keeps them, with the `sweep` that
// read them) that the sweep numbered `sweep` did not meet.
template <class Located>
std::vector<std::int64_t> rows_left_unswept(const Located& located, std::uint64_t sweep) {
  std::vector<std::int64_t> left;
  for (const auto& [rowid, at] : located)
    if (at.sweep != sweep) left.push_back(rowid);
  return left;
}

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

// One hold's reading of a copy: a new sweep when the copy is stale (another
// connection's commits count only when `outside_commits`), then the sweep's
// batches, then the recorded changes' batches, until the budget is spent;
// recorded changes that were lost begin a new sweep. Changes tells its
// `sweep_ended` when the sweep finished in this hold. Answers whether more is
// left.
template <typename Changes, typename ReadSlice, typename ReadChanged>
bool read_within_budget(db::Connection& conn, CopyProgress& progress, std::span<const std::string_view> tables,
                        Changes& changes, const HoldBudget& budget, bool outside_commits, ReadSlice read_slice,
                        ReadChanged read_changed) {
  if (progress.stale(conn, tables, outside_commits)) progress.begin(conn, tables);
  while (progress.sweeping()) {
    read_slice(conn, changes);
    if (!progress.sweeping()) changes.sweep_ended = true;
    if (budget.spent()) return progress.sweeping() || CopyProgress::pending(conn, tables);
  }
  while (CopyProgress::pending(conn, tables)) {
    if (!read_changed(conn, changes)) {
      // The rows read so far are read again by the new sweep.
      progress.begin(conn, tables);
      changes = Changes{};
      return true;
    }
    if (budget.spent()) break;
  }
  return CopyProgress::pending(conn, tables);
}

// Brings a copy up to the database a slice at a time: each slice is read under
// the guard, in small batches until its budget is spent, and applied outside
// it, so a search never waits behind the whole catch-up; `read_step` (told
// whether its hold is the catch-up's first) answers whether more is left.
template <typename Changes, typename ReadStep, typename Apply>
void catch_up_in_slices(db::DatabaseSlot& slot, std::chrono::microseconds hold, ReadStep read_step, Apply apply) {
  for (bool first = true;; first = false) {
    Changes changes;
    bool more;
    {
      db::DatabaseGuard guard(slot);
      const HoldBudget budget(hold);
      more = read_step(guard.conn(), changes, budget, first);
    }
    apply(changes);
    if (!more) return;
    db::let_waiting_threads_in(slot);
  }
}

}  // namespace zelt
