#pragma once
// Many vectors of 384 floats kept in memory for scoring against one query
// after another: stored eight to a block, interleaved value by value, so one
// pass works eight vectors side by side while each sum keeps the dimension
// order every ranking by meaning uses. Blocks come in chunks of 256 vectors
// (no doubling of a growing array), a freed slot is reused, and each slot
// keeps its Σ e² from when it was stored.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/embedding_cosine.h"
#include "core/embedding_vector.h"

namespace zelt {

class VectorSlab {
 public:
  static constexpr std::size_t kLanes = kInterleavedLanes;
  static constexpr std::size_t kBlocksPerChunk = 32;
  static constexpr std::size_t kSlotsPerChunk = kLanes * kBlocksPerChunk;

  // Stores the vector; gives its slot.
  std::uint32_t add(std::span<const float, kEmbeddingDimensions> values);
  void remove(std::uint32_t slot);

  bool live(std::uint32_t slot) const { return slot < live_.size() && live_[slot]; }
  double squares(std::uint32_t slot) const { return squares_[slot]; }
  std::size_t size() const { return count_; }

  // Calls visit(slot) for every live slot.
  template <class Visit>
  void for_each_live(Visit&& visit) const {
    for (std::size_t slot = 0; slot < slots_; ++slot)
      if (live_[slot]) visit(static_cast<std::uint32_t>(slot));
  }

  // Calls visit(slot, dot) for every live slot, `query` widened to doubles.
  template <class Visit>
  void for_each_dot(const double* query, Visit&& visit) const {
    double dots[kLanes];
    const std::size_t blocks = (slots_ + kLanes - 1) / kLanes;
    for (std::size_t b = 0; b < blocks; ++b) {
      interleaved_dots(query, block(b), kEmbeddingDimensions, dots);
      for (std::size_t j = 0; j < kLanes; ++j) {
        const std::size_t slot = b * kLanes + j;
        if (slot < slots_ && live_[slot]) visit(static_cast<std::uint32_t>(slot), dots[j]);
      }
    }
  }

 private:
  static constexpr std::size_t kBlockFloats = kLanes * kEmbeddingDimensions;
  const float* block(std::size_t b) const {
    return chunks_[b / kBlocksPerChunk].get() + (b % kBlocksPerChunk) * kBlockFloats;
  }
  float* block(std::size_t b) { return chunks_[b / kBlocksPerChunk].get() + (b % kBlocksPerChunk) * kBlockFloats; }

  std::vector<std::unique_ptr<float[]>> chunks_;
  std::vector<double> squares_;
  std::vector<bool> live_;
  std::vector<std::uint32_t> free_;
  std::size_t slots_ = 0;  // slots ever handed out
  std::size_t count_ = 0;
};

}  // namespace zelt
