#pragma once
// The calculations window: a hidden, private window whose page has loaded the
// runtime. It is created and waited for, probed before reuse, and a prepared
// one that no run takes is closed again. Everything here runs with the run
// lock held, on a task, never on the main thread.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/core.h"

namespace zelt::python {

inline constexpr std::string_view kRuntimeWindowPrefix = "python-run-";
inline constexpr std::string_view kRuntimeWindowTitle = "Zelt calculations";
inline constexpr int kRuntimeWindowWidth = 900;
inline constexpr int kRuntimeWindowHeight = 700;

// The label of a ready calculations window, stored as the ready window. Throws
// AppError Other with "the Python runtime did not start: {}" (the page's
// text), "the Python runtime did not start within 45 s", or the shell's
// sentence when the window cannot be made. Call with the run lock held.
std::string ensure_runtime_window(Core& core);
// Destroys the window; a failure of the shell is ignored, as nothing is left
// for the caller to do about a window that will not go.
void destroy_runtime_window(Core& core, const std::string& label);

// The warm-up after a run that ended with `generation`: prepares the next
// window, and closes it again when no run ended within the idle time. Ends
// early, doing nothing more, when another run ends or the core shuts down.
void prewarm_runtime_window(Core& core, std::uint64_t generation);
// Counts a run that ended after handing its job to the page and answers the
// new generation; the warm-ups of older runs stop waiting.
std::uint64_t end_run_generation(Core& core);
// Starts it as a task, not awaited.
void start_prewarm(Core& core, std::uint64_t generation);

}  // namespace zelt::python
