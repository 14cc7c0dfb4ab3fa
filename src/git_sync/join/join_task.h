#pragma once
// A blocking step of a join on the blocking pool. The system's own refusals
// travel back with their sentence; any other failure means the task itself
// broke, and the join says so: "Join task failed: {}".
#include <utility>

#include "core/blocking_work.h"
#include "core/core.h"

namespace zelt::git_sync {

template <class F>
auto run_join_task(Core& core, F&& work) -> decltype(work()) {
  return run_blocking_work(core, "Join task failed", std::forward<F>(work));
}

}  // namespace zelt::git_sync
