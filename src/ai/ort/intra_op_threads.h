#pragma once
// How many threads one text's run through the model may use: half the cores
// this process may run on (the window and the database keep the rest), at
// least one and at most eight, past which a model of this size gains little.
// Only one text is in the model at a time, so this is all the engine ever uses.
namespace zelt::ai {

inline constexpr int kMaxIntraOpThreads = 8;

// The threads for a machine of `cores` usable cores.
int intra_op_threads_for(unsigned cores);

// The cores this process may run on (its affinity mask), at least 1.
unsigned usable_cores();

}  // namespace zelt::ai
