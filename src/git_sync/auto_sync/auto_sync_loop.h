#pragma once
// The one background task of git synchronisation: it clears out expired
// history once, then runs a pass of the automatic sync every 30 seconds of
// the core's clock on average: each wait is drawn between 15 and 45 s, so the
// ticks of computers started together drift apart. The next wait starts only
// when a pass has ended, so passes never overlap. It ends with its core.
#include <chrono>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

inline constexpr std::chrono::seconds kAutoSyncInterval{30};
// How far one wait may fall short of the interval or go beyond it.
inline constexpr std::chrono::seconds kAutoSyncSpread{15};

// Blocks until the core ends. A pass that fails is dropped.
void run_auto_sync_loop(Core& core);

// Starts run_auto_sync_loop as a task of the core; never awaited.
void start_auto_sync_loop(Core& core);

}  // namespace zelt::git_sync
