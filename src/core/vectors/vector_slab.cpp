/*
 * Writes and clears single lanes of the interleaved blocks; a freed slot is the next one add hands
 * out, so a slot number means something only while its vector is live.
 */
#include "core/vectors/vector_slab.h"

namespace zelt {

std::uint32_t VectorSlab::add(std::span<const float, kEmbeddingDimensions> values) {
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots_++);
    if (slot / kSlotsPerChunk >= chunks_.size())
      chunks_.push_back(std::make_unique<float[]>(kBlocksPerChunk * kBlockFloats));
    squares_.push_back(0);
    live_.push_back(false);
  }
  float* lanes = block(slot / kLanes) + slot % kLanes;
  for (std::size_t d = 0; d < kEmbeddingDimensions; ++d) lanes[d * kLanes] = values[d];
  squares_[slot] = stored_squares(values);
  live_[slot] = true;
  ++count_;
  return slot;
}

void VectorSlab::remove(std::uint32_t slot) {
  // Without this check a second remove would put the slot on free_ twice, and two vectors would
  // share it.
  if (!live(slot)) return;
  float* lanes = block(slot / kLanes) + slot % kLanes;
  for (std::size_t d = 0; d < kEmbeddingDimensions; ++d) lanes[d * kLanes] = 0;
  live_[slot] = false;
  free_.push_back(slot);
  --count_;
}

}  // namespace zelt
