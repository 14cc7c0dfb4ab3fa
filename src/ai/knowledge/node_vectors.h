#pragma once
// The stored vectors of every knowledge node, copied into memory once and kept
// in step with the database from then on, so that vector_search and
// similar_nodes score them without holding the database guard for the scan.
//
// Keeping in step: the connection records the rowid of every node and stored
// vector written since (see db::RowChanges); before each ranking those rows are
// read again, a slice per hold of the guard, until none is left. The first
// reading goes the same way in slices of nodes by rowid, and so does a sweep
// over the copy (CopyProgress) when another connection has committed since
// the last one began (PRAGMA data_version), the connection is new or too many
// changes came at once. The copy then holds every row as committed before the
// ranking's catch-up began, however often others commit meanwhile.
//
// The rankings answer exactly what reading every candidate row would: the same
// sums in the same order, equal scores in the order the database gives the
// rows (nodes by rowid), and a candidate with a value of the wrong storage
// class fails the ranking with the error that reading it gives.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "ai/knowledge/node_vector_rows.h"
#include "ai/knowledge/ranking.h"
#include "core/db/slot.h"
#include "core/vectors/copy_progress.h"
#include "core/vectors/interned_texts.h"
#include "core/vectors/vector_slab.h"

namespace zelt::ai {

class NodeVectors {
 public:
  // Changed rows read again in one batch, and nodes read in one batch of a
  // sweep; a hold of the guard reads batches until its budget is spent.
  static constexpr std::size_t kRowsPerBatch = 8;
  static constexpr std::size_t kNodesPerBatch = 32;

  // Held by a ranking from its first read to its answer: one at a time.
  std::mutex& mutex() { return mutex_; }

  // Brings the copy up to the database, each hold of the guard a slice long.
  void catch_up(db::DatabaseSlot& slot, CatchUpReach reach = CatchUpReach::Everything);
  // How long a hold keeps reading batches (0: one batch per hold).
  void set_hold(std::chrono::microseconds hold) { hold_ = hold; }
  // Whether the copy still holds what it caught up to, with nothing written on
  // this connection since (called under the guard).
  bool current(db::Connection& conn);

  // The best `limit` approved nodes of the space for the query: scores as
  // vector_search gives them, ties by node rowid.
  std::vector<ScoredRow> rank_for_search(std::span<const float> query, std::string_view org_id,
                                         std::uint64_t limit) const;
  // The best `limit` live nodes of every space but the one of rowid `self`
  // scoring at least `min_score`, as similar_nodes scores them.
  std::vector<ScoredRow> rank_similar(std::span<const float> query, std::optional<std::int64_t> self,
                                      double min_score, std::uint64_t limit) const;

  std::size_t size() const { return located_.size(); }

 private:
  struct Entry {
    std::int64_t node_rowid = 0;
    std::int64_t embedding_rowid = 0;
    bool approved = false;
    bool live = false;
  };
  // A vector of another length than 384 values (or not whole values), kept as stored.
  struct OddEntry {
    Entry entry;
    std::string stored;
  };
  struct Partition {
    VectorSlab slab;
    std::vector<Entry> entries;  // by slab slot
    std::vector<OddEntry> odd;
    std::map<std::int64_t, ColumnFault> search_faults;  // approved candidates with a fault, by node rowid
  };
  struct Location {
    std::uint32_t partition = 0;  // 0: the nodes whose space is not a text
    std::uint32_t index = 0;      // slab slot, or place among the odd
    bool odd = false;
    std::uint64_t sweep = 0;      // the sweep under way when the row was read
  };
  struct Changes {
    bool sweep_ended = false;
    std::vector<NodeVectorRow> rows;
    std::vector<std::int64_t> gone;  // node rowids
  };

  // One hold of the guard's worth of reading; true when more is left.
  bool read_step(db::Connection& conn, Changes& changes, const HoldBudget& budget, bool outside_commits);
  // One batch of changed rows; false when the recorded changes were lost.
  bool read_changed(db::Connection& conn, Changes& changes);
  void apply(Changes& changes);
  void remove(std::int64_t node_rowid);
  void insert(NodeVectorRow& row);
  Partition& partition(std::uint32_t id);

  std::mutex mutex_;
  CopyProgress progress_;
  std::chrono::microseconds hold_ = HoldBudget::kHold;

  InternedTexts orgs_;
  std::vector<Partition> partitions_;  // by org number; 0 for none
  std::unordered_map<std::int64_t, Location> located_;            // by node rowid
  std::unordered_map<std::int64_t, std::int64_t> embedding_node_;  // embedding rowid → node rowid
  std::map<std::int64_t, ColumnFault> similar_faults_;             // live candidates with a fault
};

// Ranks from the copy, then reads the answered nodes' columns by rowid (?1 of
// `columns`) in one hold of the guard. When this connection wrote in between,
// the copy catches up with those writes and ranks again; after a few tries the
// answer is read as the rows stand then, leaving out any node deleted since it
// was ranked. Other connections' commits after the first catch-up began are
// later than the search and send it round no more.
inline constexpr int kRankingTries = 4;

template <class Answer, class Rank, class Make>
std::vector<Answer> answer_ranked_nodes(db::DatabaseSlot& slot, NodeVectors& vectors, Rank&& rank,
                                        std::string_view columns, Make&& make) {
  for (int attempt = 1;; ++attempt) {
    vectors.catch_up(slot, attempt == 1 ? CatchUpReach::Everything : CatchUpReach::OwnWrites);
    const std::vector<ScoredRow> ranked = rank();
    db::DatabaseGuard guard(slot);
    db::Connection& conn = guard.conn();
    if (!vectors.current(conn) && attempt < kRankingTries) continue;
    std::vector<Answer> answers;
    answers.reserve(ranked.size());
    auto row = conn.prepare_cached(columns);
    for (const auto& scored : ranked) {
      row.reset();
      row.bind(1, db::Value(static_cast<long long>(scored.rowid)));
      if (row.step()) answers.push_back(make(row, scored.score));
    }
    return answers;
  }
}

}  // namespace zelt::ai
