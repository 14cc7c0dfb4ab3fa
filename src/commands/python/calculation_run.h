#pragma once
// One calculation, `python_run`'s work: checked, in line behind the earlier
// ones, handed to a ready calculations window and waited for, then the window
// is destroyed and the next one prepared, so no run sees an interpreter an
// earlier run used. And Stop, `python_cancel`'s: the owner's run in the page,
// or its calls still in line.
#include <cstdint>
#include <optional>
#include <string>

#include "core/core.h"

namespace zelt::python {

// The page's report text as it came, or the timed-out answer. Throws AppError
// Other with the failure's sentence. Blocks for its place in line, the
// window's start and the run: call it on a task, never on the main thread.
std::string run_calculation(Core& core, const std::string& job_text, std::uint64_t timeout_ms,
                            const std::optional<std::string>& owner);

// Whether a run of the owner was stopped or its waiting calls were marked.
// Never waits for a run and never touches the window.
bool cancel_calculation(Core& core, const std::string& owner);

}  // namespace zelt::python
