/*
 * Keeps an in-memory copy of the chunk embeddings and ranks one space's chunks from it. catch_up()
 * reads rows from the database in slices, by a sweep in rowid order or by the recorded changes,
 * and collects them in a Changes that apply() then works into the copy. Each space has a partition
 * whose slab slots and entries run in parallel, while located_ leads from a rowid to its slot. The
 * class does not lock mutex_ itself: the caller holds it from catch_up() through rank().
 */
#include "workspace/index/chunk_vectors.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/embedding_cosine.h"

namespace zelt::workspace {

namespace {

constexpr std::string_view kChunksTable = "workspace_chunks";
constexpr std::string_view kChunkTables[] = {kChunksTable};

// Both statements share this column order, which chunk_row_of and path_sort_key read by position.
// The typeof columns tell a text from a BLOB, which the plain value would not show.
#define ZELT_CHUNK_VECTOR_COLUMNS \
  "SELECT rowid, org_id, typeof(org_id), path, typeof(path), id, embedding FROM workspace_chunks"
constexpr std::string_view kChunkSlice = ZELT_CHUNK_VECTOR_COLUMNS " WHERE rowid >= ?1 ORDER BY rowid LIMIT ?2";
constexpr std::string_view kOneChunk = ZELT_CHUNK_VECTOR_COLUMNS " WHERE rowid = ?1";
#undef ZELT_CHUNK_VECTOR_COLUMNS

std::string_view text_at(sqlite3_stmt* stmt, int at) {
  const auto* text = sqlite3_column_text(stmt, at);
  return text ? std::string_view(reinterpret_cast<const char*>(text),
                                 static_cast<std::size_t>(sqlite3_column_bytes(stmt, at)))
              : std::string_view();
}

// A path's place in the index: texts by their bytes before BLOBs by theirs
// (a TEXT-affinity column holds no numbers).
std::string path_sort_key(sqlite3_stmt* stmt) {
  const bool blob = text_at(stmt, 4) == "blob";
  // The leading byte decides before the path does: the text "b" becomes 01 62 and the BLOB "a"
  // becomes 02 61, so the text comes first.
  std::string key(1, blob ? '\x02' : '\x01');
  if (blob) {
    const void* bytes = sqlite3_column_blob(stmt, 3);
    key.append(bytes ? static_cast<const char*>(bytes) : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 3)));
  } else {
    key += text_at(stmt, 3);
  }
  return key;
}

template <class Row>
Row chunk_row_of(db::Statement& statement) {
  sqlite3_stmt* stmt = statement.raw();
  Row row;
  row.rowid = sqlite3_column_int64(stmt, 0);
  // Any other storage class leaves org_id empty, and apply() then keeps the row out of the copy.
  if (text_at(stmt, 2) == "text") row.org_id = std::string(text_at(stmt, 1));
  row.path_key = path_sort_key(stmt);
  row.id = std::string(text_at(stmt, 5));
  row.has_embedding = sqlite3_column_type(stmt, 6) != SQLITE_NULL;
  // Read as the scan reads it: any storage class as its bytes.
  const void* bytes = sqlite3_column_blob(stmt, 6);
  if (bytes) row.stored.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_column_bytes(stmt, 6)));
  return row;
}

}  // namespace

void ChunkVectors::catch_up(db::DatabaseSlot& slot, CatchUpReach reach) {
  catch_up_in_slices<Changes>(
      slot, hold_,
      [this, reach](db::Connection& conn, Changes& changes, const HoldBudget& budget, bool first) {
        // Only the first step of a call may pass true for outside_commits, and only when the
        // caller asked for Everything.
        return read_step(conn, changes, budget, first && reach == CatchUpReach::Everything);
      },
      [this](Changes& changes) { apply(changes); });
}

bool ChunkVectors::read_step(db::Connection& conn, Changes& changes, const HoldBudget& budget,
                             bool outside_commits) {
  return read_within_budget(
      conn, progress_, kChunkTables, changes, budget, outside_commits,
      [this](db::Connection& c, Changes& ch) { read_slice(c, ch); },
      [this](db::Connection& c, Changes& ch) { return read_changed(c, ch); });
}

void ChunkVectors::read_slice(db::Connection& conn, Changes& changes) {
  auto slice = conn.prepare_cached(kChunkSlice);
  slice.bind(1, db::Value(static_cast<long long>(progress_.next_rowid())));
  slice.bind(2, db::Value(static_cast<long long>(kFirstRowsPerBatch)));
  // Stays empty when the slice has no rows, so advance() can tell that from a real last rowid.
  std::optional<std::int64_t> last;
  std::size_t got = 0;
  while (slice.step()) {
    changes.rows.push_back(chunk_row_of<Row>(slice));
    last = changes.rows.back().rowid;
    ++got;
  }
  progress_.advance(last, got, kFirstRowsPerBatch);
}

bool ChunkVectors::read_changed(db::Connection& conn, Changes& changes) {
  auto taken = conn.row_changes().take(kChunksTable, kRowsPerBatch);
  // Lost changes cannot be made good row by row, so the caller is told instead of being given a
  // partial batch.
  if (taken.overflowed) return false;
  auto one = conn.prepare_cached(kOneChunk);
  for (const std::int64_t rowid : taken.rowids) {
    // SQLite refuses new bindings on a statement that has been stepped and not reset.
    one.reset();
    one.bind(1, db::Value(static_cast<long long>(rowid)));
    // A changed rowid that no longer finds a row was deleted, so it goes to `gone` for apply() to
    // remove.
    if (one.step())
      changes.rows.push_back(chunk_row_of<Row>(one));
    else
      changes.gone.push_back(rowid);
  }
  return true;
}

void ChunkVectors::apply(Changes& changes) {
  for (const std::int64_t rowid : changes.gone) remove(rowid);
  for (auto& row : changes.rows) {
    // The old copy goes first even when the new row does not qualify, so a chunk whose embedding
    // became NULL or changed its length leaves the ranking. Without this an updated row would also
    // keep its former slot and be ranked twice.
    remove(row.rowid);
    if (row.org_id && row.has_embedding && row.stored.size() == kEmbeddingBlobBytes) insert(row);
  }
  // Comes after the inserts, because they stamp rows with the current sweep; a row read in this
  // last batch must not count as left behind.
  if (changes.sweep_ended)
    for (const std::int64_t rowid : rows_left_unswept(located_, progress_.sweep())) remove(rowid);
}

void ChunkVectors::insert(Row& row) {
  const std::uint32_t org = orgs_.hold(*row.org_id);
  // Partitions are indexed by the org's interned number. The reference below is taken after the
  // resize, which may move them.
  if (partitions_.size() <= org) partitions_.resize(org + 1);
  Partition& p = partitions_[org];
  const std::vector<float> values = decode_embedding(row.stored);
  // The fixed-length span relies on apply() having checked the BLOB's size.
  const std::uint32_t slot = p.slab.add(std::span<const float, kEmbeddingDimensions>(values.data(), kEmbeddingDimensions));
  // The slab chooses the slot, so entries grows only when the slot lies past its end.
  if (p.entries.size() <= slot) p.entries.resize(slot + 1);
  p.entries[slot] = Entry{row.rowid, paths_.hold(row.path_key), std::move(row.id)};
  located_[row.rowid] = Location{org, slot, progress_.sweep()};
}

void ChunkVectors::remove(std::int64_t rowid) {
  const auto it = located_.find(rowid);
  if (it == located_.end()) return;
  // Copied out because erasing the map entry ends the life of the original.
  const Location at = it->second;
  located_.erase(it);
  Partition& p = partitions_[at.partition];
  p.slab.remove(at.slot);
  // The path and org releases pair with the two hold() calls in insert(); leaving one out would
  // keep an unused text interned.
  paths_.release(p.entries[at.slot].path);
  p.entries[at.slot] = Entry{};
  orgs_.release(at.partition);
}

std::vector<MeaningHit> ChunkVectors::rank(std::string_view org_id, const EmbeddingVector& query,
                                           std::uint64_t pool) const {
  const auto org = orgs_.find(org_id);
  if (!org || *org >= partitions_.size()) return {};
  const Partition& p = partitions_[*org];
  const double query_squares = stored_squares(query);
  // A zero query has no cosine with anything, and stopping here keeps the division below from a
  // zero root.
  if (query_squares == 0) return {};
  const double query_root = std::sqrt(query_squares);
  std::array<double, kEmbeddingDimensions> q{};
  for (std::size_t i = 0; i < kEmbeddingDimensions; ++i) q[i] = query[i];

  struct Kept {
    double cosine;
    std::uint32_t slot;
  };
  std::vector<Kept> kept;
  p.slab.for_each_dot(q.data(), [&](std::uint32_t slot, double dot) {
    const double squares = p.slab.squares(slot);
    if (squares == 0) return;
    // For example, a dot of 3 with squares of 4 and a query root of 5 gives 3 / (2 * 5) = 0.3,
    // which just reaches the minimum.
    const double cosine = dot / (std::sqrt(squares) * query_root);
    // A NaN (from a non-finite value) fails this test too.
    if (cosine >= kMinChunkCosine) kept.push_back({cosine, slot});
  });
  // The rowid as last tie-break leaves no two chunks equal, so the order does not depend on slab
  // slots or on which sort runs.
  auto first = [&](const Kept& a, const Kept& b) {
    if (a.cosine != b.cosine) return a.cosine > b.cosine;
    const Entry& ea = p.entries[a.slot];
    const Entry& eb = p.entries[b.slot];
    if (ea.path != eb.path) return paths_.text(ea.path) < paths_.text(eb.path);
    return ea.rowid < eb.rowid;
  };
  // With a pool of 50 and 3000 kept chunks only the best 50 are put in order. The comparison also
  // guards the cast, since a pool may be as large as UINT64_MAX; a pool of 0 drops everything.
  if (pool < kept.size()) {
    const auto cut = kept.begin() + static_cast<std::ptrdiff_t>(pool);
    std::partial_sort(kept.begin(), cut, kept.end(), first);
    kept.erase(cut, kept.end());
  } else {
    std::sort(kept.begin(), kept.end(), first);
  }
  std::vector<MeaningHit> hits;
  hits.reserve(kept.size());
  for (const auto& k : kept) hits.push_back(MeaningHit{p.entries[k.slot].id, k.cosine});
  return hits;
}

}  // namespace zelt::workspace
