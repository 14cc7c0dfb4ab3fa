#pragma once
// The spread of the sync's times. Computers of one team that wake together,
// or whose ticks line up, would otherwise fetch and push in step and keep
// refusing each other's pushes; each waits a time drawn at random between two
// bounds instead. The draw, and how a pause between two pushes is waited, are
// process state, so tests can fix them.
#include <chrono>
#include <functional>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

using SyncJitterDraw = std::function<std::chrono::milliseconds(std::chrono::milliseconds low,
                                                                std::chrono::milliseconds high)>;

// Waits the pause on the core; true when the core is going.
using SyncPauseWait = std::function<bool(Core& core, std::chrono::milliseconds pause)>;

struct SyncJitter {
  SyncJitterDraw draw;  // empty: draw_uniformly
  SyncPauseWait wait;   // empty: on the core's clock
};

// A time uniformly at random in [low, high] (low when high is not above it).
std::chrono::milliseconds draw_uniformly(std::chrono::milliseconds low, std::chrono::milliseconds high);

// The core's draw between the two bounds.
std::chrono::milliseconds draw_sync_jitter(Core& core, std::chrono::milliseconds low, std::chrono::milliseconds high);

// Waits a pause drawn between two pushes; true when the core is going.
bool wait_sync_pause(Core& core, std::chrono::milliseconds pause);

// Where a test fixes the draw or the wait (SyncJitter{} brings back the random one).
SyncJitter& sync_jitter(Core& core);

}  // namespace zelt::git_sync
