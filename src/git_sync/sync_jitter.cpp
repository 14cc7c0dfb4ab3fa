/*
 * Draws random times and waits out pauses, using the functions in the core's SyncJitter when they
 * are set and the defaults otherwise.
 */
#include "git_sync/sync_jitter.h"

#include <algorithm>
#include <random>

#include "core/clock_wait.h"
#include "core/core.h"

namespace zelt::git_sync {

std::chrono::milliseconds draw_uniformly(std::chrono::milliseconds low, std::chrono::milliseconds high) {
  // The distribution below requires its low bound not to exceed its high one.
  if (high <= low) return low;
  // One generator per thread, seeded apart: computers started together must not draw alike.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<std::chrono::milliseconds::rep> distribution(low.count(), high.count());
  return std::chrono::milliseconds(distribution(generator));
}

SyncJitter& sync_jitter(Core& core) { return core.state<SyncJitter>(); }

std::chrono::milliseconds draw_sync_jitter(Core& core, std::chrono::milliseconds low, std::chrono::milliseconds high) {
  const SyncJitterDraw draw = sync_jitter(core).draw;
  const auto drawn = draw ? draw(low, high) : draw_uniformly(low, high);
  // Holds a replaced draw to the bounds as well: 900 drawn for 100 to 500 becomes 500. The max
  // keeps clamp's bounds in order, so 500 and 200 give 500.
  return std::clamp(drawn, low, std::max(low, high));
}

bool wait_sync_pause(Core& core, std::chrono::milliseconds pause) {
  const SyncPauseWait wait = sync_jitter(core).wait;
  return wait ? wait(core, pause) : wait_on_core_clock(core, pause);
}

}  // namespace zelt::git_sync
