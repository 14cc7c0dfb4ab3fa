/*
 * Halves the core count within bounds: 1 gives 1, 6 gives 3, 32 gives 8.
 */
#include "ai/ort/intra_op_threads.h"

#include <algorithm>

namespace zelt::ai {

int intra_op_threads_for(unsigned cores) {
  return std::clamp(static_cast<int>(cores / 2), 1, kMaxIntraOpThreads);
}

}  // namespace zelt::ai
