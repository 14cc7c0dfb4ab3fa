#pragma once
// `SYNC_REFUSALS`: how many syncs in a row git refused while the host could
// not confirm the stored sign-in, across all spaces of the process. A success
// or any new sign-in or connection sets it back to 0.
#include <atomic>
#include <cstdint>

#include "core/core.h"

namespace zelt::git_sync {

struct SyncRefusals {
  std::atomic<std::uint32_t> count{0};
};

inline std::atomic<std::uint32_t>& sync_refusals(Core& core) { return core.state<SyncRefusals>().count; }

inline void reset_sync_refusals(Core& core) { sync_refusals(core).store(0); }

}  // namespace zelt::git_sync
