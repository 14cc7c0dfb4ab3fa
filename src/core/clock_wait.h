#pragma once
// A wait on the core's clock that the end of the core cuts short, so that no
// pause between tries keeps the process from ending.
#include <chrono>

#include "core/core.h"

namespace zelt {

// True when the wait ended early because the core is going.
inline bool wait_on_core_clock(Core& core, std::chrono::steady_clock::duration limit) {
  return core.clock().wait_for(limit, core.shutdown());
}

}  // namespace zelt
