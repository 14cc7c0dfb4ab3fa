/*
 * Reads node rows in batches into a list of changes, applies that list to the in-memory
 * partitions, and ranks from those partitions alone. Whole-length vectors sit in a slab with a
 * parallel list of entries, the rest in an odd list scored one at a time. The location and
 * embedding maps tie both to rowids, so insertion and removal must update them together. Rankings
 * are const and take no lock here: the caller holds the mutex from catching up until it has its
 * answer.
 */
#include "ai/knowledge/node_vectors.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ai/knowledge/similar_nodes.h"
#include "ai/knowledge/vector_search.h"
#include "core/embedding_cosine.h"
#include "core/embedding_vector.h"

namespace zelt::ai {

namespace {

constexpr std::string_view kNodesTable = "kb_nodes";
constexpr std::string_view kEmbeddingsTable = "kb_embeddings";
constexpr std::string_view kTables[] = {kNodesTable, kEmbeddingsTable};

// Reads exactly kEmbeddingDimensions values without checking, so callers compare the query's
// length first.
std::array<double, kEmbeddingDimensions> widened(std::span<const float> query) {
  std::array<double, kEmbeddingDimensions> out{};
  for (std::size_t i = 0; i < kEmbeddingDimensions; ++i) out[i] = query[i];
  return out;
}

}  // namespace

void NodeVectors::catch_up(db::DatabaseSlot& slot, CatchUpReach reach) {
  catch_up_in_slices<Changes>(
      slot, hold_,
      [this, reach](db::Connection& conn, Changes& changes, const HoldBudget& budget, bool first) {
        // Commits from other connections are considered on the first step only; asking again on
        // later steps could prolong the catch-up for as long as others keep writing.
        return read_step(conn, changes, budget, first && reach == CatchUpReach::Everything);
      },
      [this](Changes& changes) { apply(changes); });
}

bool NodeVectors::current(db::Connection& conn) { return progress_.current(conn, kTables); }

bool NodeVectors::read_step(db::Connection& conn, Changes& changes, const HoldBudget& budget,
                            bool outside_commits) {
  return read_within_budget(
      conn, progress_, kTables, changes, budget, outside_commits,
      [this](db::Connection& c, Changes& ch) {
        // Earlier batches of the same hold may already be in the list, so the batch's own count is
        // a difference: 40 rows before and 72 after report 32 read.
        const std::size_t before = ch.rows.size();
        const auto last = read_node_vector_rows(c, progress_.next_rowid(), kNodesPerBatch, ch.rows);
        progress_.advance(last, ch.rows.size() - before, kNodesPerBatch);
      },
      [this](db::Connection& c, Changes& ch) { return read_changed(c, ch); });
}

bool NodeVectors::read_changed(db::Connection& conn, Changes& changes) {
  db::RowChanges& recorded = conn.row_changes();
  auto nodes = recorded.take(kNodesTable, kRowsPerBatch);
  auto embeddings = recorded.take(kEmbeddingsTable, kRowsPerBatch);
  // After an overflow the lists are incomplete, so neither is used, not even the one that did not
  // overflow.
  if (nodes.overflowed || embeddings.overflowed) return false;
  // A changed vector concerns the node it belonged to and the one it belongs to now.
  std::vector<std::int64_t> affected = std::move(nodes.rowids);
  for (const std::int64_t embedding : embeddings.rowids) {
    // The map still shows the state before this batch. If embedding 7 moved from node 3 to node 5,
    // the map gives 3 and the database gives 5, and both are read again.
    if (auto it = embedding_node_.find(embedding); it != embedding_node_.end()) affected.push_back(it->second);
    if (auto node = node_rowid_of_embedding(conn, embedding)) affected.push_back(*node);
  }
  std::sort(affected.begin(), affected.end());
  affected.erase(std::unique(affected.begin(), affected.end()), affected.end());
  // Within one hold the rows do not change, so a node read twice reads the same.
  for (const std::int64_t node : affected) {
    if (auto row = read_node_vector_row(conn, node))
      changes.rows.push_back(std::move(*row));
    else
      changes.gone.push_back(node);
  }
  return true;
}

void NodeVectors::apply(Changes& changes) {
  for (const std::int64_t node : changes.gone) remove(node);
  for (auto& row : changes.rows) {
    // Insertion does not look for an earlier copy of the node, so without this removal the old
    // vector would stay and be ranked as well.
    remove(row.node_rowid);
    if (row.embedding_rowid) insert(row);
  }
  // Insertion stamps a node with the current sweep; one still carrying an older stamp was not met
  // by the finished sweep and is dropped.
  if (changes.sweep_ended)
    for (const std::int64_t node : rows_left_unswept(located_, progress_.sweep())) remove(node);
}

NodeVectors::Partition& NodeVectors::partition(std::uint32_t id) {
  // Growing may move the partitions, so a reference from an earlier call must not be kept across
  // this one.
  if (partitions_.size() <= id) partitions_.resize(id + 1);
  return partitions_[id];
}

void NodeVectors::insert(NodeVectorRow& row) {
  // The hold on the space's number lasts as long as the node's location and is given back in
  // removal; partition 0 takes none.
  const std::uint32_t org = row.org_id ? orgs_.hold(*row.org_id) : 0;
  Partition& p = partition(org);
  const Entry entry{row.node_rowid, *row.embedding_rowid, row.approved, row.live};
  Location at{org, 0, false, progress_.sweep()};
  if (row.stored.size() == kEmbeddingBlobBytes) {
    const std::vector<float> values = decode_embedding(row.stored);
    at.index = p.slab.add(std::span<const float, kEmbeddingDimensions>(values.data(), kEmbeddingDimensions));
    // Entries are indexed by slab slot, so the list must reach the slot just given before it is
    // written.
    if (p.entries.size() <= at.index) p.entries.resize(at.index + 1);
    p.entries[at.index] = entry;
  } else {
    at.odd = true;
    at.index = static_cast<std::uint32_t>(p.odd.size());
    p.odd.push_back(OddEntry{entry, std::move(row.stored)});
  }
  located_[row.node_rowid] = at;
  embedding_node_[entry.embedding_rowid] = row.node_rowid;
  if (row.approved && row.search_fault) p.search_faults[row.node_rowid] = row.search_fault;
  // Kept outside the partitions because the similarity ranking crosses every space, while a search
  // fails only on faults in its own.
  if (row.live && row.similar_fault) similar_faults_[row.node_rowid] = row.similar_fault;
}

void NodeVectors::remove(std::int64_t node_rowid) {
  const auto it = located_.find(node_rowid);
  if (it == located_.end()) return;
  const Location at = it->second;
  located_.erase(it);
  Partition& p = partitions_[at.partition];
  Entry entry;
  if (!at.odd) {
    entry = p.entries[at.index];
    p.slab.remove(at.index);
  } else {
    entry = p.odd[at.index].entry;
    // The last odd entry fills the gap and its location follows: removing index 0 of three moves
    // index 2 to 0. When the removed entry is itself last, this must be skipped, or the subscript
    // on the location map would bring back the location erased above.
    if (at.index + 1 != p.odd.size()) {
      p.odd[at.index] = std::move(p.odd.back());
      located_[p.odd[at.index].entry.node_rowid].index = at.index;
    }
    p.odd.pop_back();
  }
  // Another node inserted earlier in the same batch may have taken over this embedding; its newer
  // mapping must survive.
  if (auto e = embedding_node_.find(entry.embedding_rowid); e != embedding_node_.end() && e->second == node_rowid)
    embedding_node_.erase(e);
  p.search_faults.erase(node_rowid);
  similar_faults_.erase(node_rowid);
  if (at.partition) orgs_.release(at.partition);
}

std::vector<ScoredRow> NodeVectors::rank_for_search(std::span<const float> query, std::string_view org_id,
                                                    std::uint64_t limit) const {
  const auto org = orgs_.find(org_id);
  if (!org || *org >= partitions_.size()) return {};
  const Partition& p = partitions_[*org];
  // Comes before any scoring, so a faulty approved node fails the search even if its score would
  // have left it out. The lowest rowid's fault is the one reported.
  if (!p.search_faults.empty()) throw column_fault_error(p.search_faults.begin()->second, true);

  std::vector<ScoredRow> kept;
  // A query of another length skips the slab but still goes through the odd vectors, where one of
  // its own length can match.
  if (query.size() == kEmbeddingDimensions && p.slab.size() > 0) {
    const auto q = widened(query);
    const double query_root = std::sqrt(stored_squares(query));
    p.slab.for_each_dot(q.data(), [&](std::uint32_t slot, double dot) {
      const Entry& e = p.entries[slot];
      if (!e.approved) return;
      const double denominator = std::sqrt(p.slab.squares(slot)) * query_root;
      if (denominator == 0) return;
      const double score = dot / denominator;
      // A NaN passes this test and the clamp below unchanged, so it is kept and sorted after the
      // numbers.
      if (score <= 0) return;
      kept.push_back({score > 1 ? 1.0 : score, e.node_rowid});
    });
  }
  for (const auto& odd : p.odd)
    if (odd.entry.approved)
      if (auto score = search_score(query, odd.stored)) kept.push_back({*score, odd.entry.node_rowid});
  rank_best_first(kept, limit);
  return kept;
}

std::vector<ScoredRow> NodeVectors::rank_similar(std::span<const float> query, std::optional<std::int64_t> self,
                                                 double min_score, std::uint64_t limit) const {
  // With no self given, the comparison holds for every node, so any recorded fault throws.
  for (const auto& [node, fault] : similar_faults_)
    if (node != self) throw column_fault_error(fault, false);

  const bool whole = query.size() == kEmbeddingDimensions;
  std::array<double, kEmbeddingDimensions> q{};
  double query_root = 0;
  if (whole) {
    q = widened(query);
    query_root = std::sqrt(stored_squares(query));
  }
  auto candidate = [&](const Entry& e) { return e.live && e.node_rowid != self; };
  std::vector<ScoredRow> kept;
  for (const Partition& p : partitions_) {
    // The slab pass depends only on the query's length; the odd vectors below are scored either
    // way.
    if (whole) {
      p.slab.for_each_dot(q.data(), [&](std::uint32_t slot, double dot) {
        const Entry& e = p.entries[slot];
        if (!candidate(e)) return;
        const double denominator = std::sqrt(p.slab.squares(slot)) * query_root;
        // Unlike the search, a zero vector scores 0 here instead of being skipped: a minimum of 0
        // keeps it, 0.5 drops it. Scores slightly above 1 stay as they are.
        const double score = denominator == 0 ? 0.0 : dot / denominator;
        if (score < min_score) return;
        kept.push_back({score, e.node_rowid});
      });
    } else if (!(0.0 < min_score)) {
      // Another length (or none) scores 0 against every whole vector.
      p.slab.for_each_live([&](std::uint32_t slot) {
        if (candidate(p.entries[slot])) kept.push_back({0.0, p.entries[slot].node_rowid});
      });
    }
    for (const auto& odd : p.odd) {
      if (!candidate(odd.entry)) continue;
      const auto score = similarity_score(query, odd.stored);
      if (score && !(*score < min_score)) kept.push_back({*score, odd.entry.node_rowid});
    }
  }
  // Rows were gathered partition by partition, so only this sort puts equal scores from different
  // spaces in rowid order.
  rank_best_first(kept, limit);
  return kept;
}

}  // namespace zelt::ai
