#pragma once
// The embeddings of every indexed chunk, copied into memory once and kept in
// step with the database (as the knowledge nodes' are, see NodeVectors), so
// that the meaning half of the workspace search scores them without holding
// the database guard for the scan. The copy keeps, per space, the chunks
// whose stored embedding is 384 whole values (no other can match a query of
// the engine's), with their ids; equal cosines keep the order in which the
// space's rows come from its index on (org_id, path): by path, then rowid.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/db/slot.h"
#include "core/embedding_vector.h"
#include "core/vectors/copy_progress.h"
#include "core/vectors/interned_texts.h"
#include "core/vectors/vector_slab.h"
#include "workspace/index/chunk_vector_search.h"

namespace zelt::workspace {

class ChunkVectors {
 public:
  // Changed rows read again in one batch, and rows of a sweep (the first
  // reading among them) in one batch; a hold of the guard reads batches until
  // its budget is spent.
  static constexpr std::size_t kRowsPerBatch = 16;
  static constexpr std::size_t kFirstRowsPerBatch = 64;

  // Held by a search from its first read to its ranking: one at a time.
  std::mutex& mutex() { return mutex_; }
  // Brings the copy up to the database, each hold of the guard a slice long.
  void catch_up(db::DatabaseSlot& slot, CatchUpReach reach = CatchUpReach::Everything);
  // How long a hold keeps reading batches (0: one batch per hold).
  void set_hold(std::chrono::microseconds hold) { hold_ = hold; }
  // The meaning list of vector_search_chunks from the copy.
  std::vector<MeaningHit> rank(std::string_view org_id, const EmbeddingVector& query, std::uint64_t pool) const;

 private:
  struct Entry {
    std::int64_t rowid = 0;
    std::uint32_t path = 0;  // its sort key among the interned paths
    std::string id;
  };
  struct Partition {
    VectorSlab slab;
    std::vector<Entry> entries;  // by slab slot
  };
  struct Location {
    std::uint32_t partition = 0;
    std::uint32_t slot = 0;
    std::uint64_t sweep = 0;  // the sweep under way when the row was read
  };
  struct Row {
    std::int64_t rowid = 0;
    std::optional<std::string> org_id;  // none when not a text
    std::string path_key;
    std::string id;
    std::string stored;  // empty unless the embedding is not NULL
    bool has_embedding = false;
  };
  struct Changes {
    bool sweep_ended = false;
    std::vector<Row> rows;
    std::vector<std::int64_t> gone;
  };

  bool read_step(db::Connection& conn, Changes& changes, const HoldBudget& budget, bool outside_commits);
  // One slice of a sweep.
  void read_slice(db::Connection& conn, Changes& changes);
  // One batch of changed rows; false when the recorded changes were lost.
  bool read_changed(db::Connection& conn, Changes& changes);
  void apply(Changes& changes);
  void remove(std::int64_t rowid);
  void insert(Row& row);

  std::mutex mutex_;
  CopyProgress progress_;
  std::chrono::microseconds hold_ = HoldBudget::kHold;
  InternedTexts orgs_;
  InternedTexts paths_;
  std::vector<Partition> partitions_;  // by org number
  std::unordered_map<std::int64_t, Location> located_;
};

}  // namespace zelt::workspace
