#pragma once
// How many threads one text's run through the model may use: half the cores
// this process may run on (the window and the database keep the rest), at
// least one and at most eight, past which a model of this size gains little.
// Only one text is in the model at a time, so this is all the engine ever uses.
#include "core/usable_cores.h"

namespace zelt::ai {

inline constexpr int kMaxIntraOpThreads = 8;

// The threads for a machine of `cores` usable cores.
int intra_op_threads_for(unsigned cores);

}  // namespace zelt::ai
