/*
 * Keeps a hidden window with the runtime loaded and hands out its label. ensure_runtime_window
 * reuses the stored window if it is open and answers a probe, and otherwise opens a new one and
 * waits for its page to report ready. end_run_generation numbers the idle period, and
 * start_prewarm spawns a task that warms a window, waits out the idle time and closes it. The task
 * holds run_lock while it touches the window and gives up once its generation is no longer the
 * latest.
 */
#include "commands/python/runtime_window.h"

#include <optional>

#include <fmt/format.h>

#include "commands/python/calculation_state.h"
#include "commands/python/host_page.h"
#include "commands/python/runtime_navigation.h"
#include "core/error.h"

namespace zelt::python {

namespace {

bool is_open_quietly(Core& core, const std::string& label) {
  try {
    return core.hidden_windows().is_open(label);
  } catch (const std::exception&) {
    return false;
  }
}

// Whether the stored window still answers: its page reports "alive" in time.
bool answers_probe(Core& core, CalculationState& state, const std::string& label) {
  const std::string key = "alive:" + label;
  // Added before the script runs, so an immediate answer finds its waiter.
  auto future = state.waiters.add(key);
  std::optional<RunOutcome> outcome;
  try {
    core.hidden_windows().evaluate(label, probe_script());
    outcome = wait_for_outcome(state.waiters, core.shutdown(), key, future, core.config().calculations.probe);
  } catch (const std::exception&) {
  }
  // Needed after a timeout or an exception, when the waiter may still be stored; after an answer
  // it finds nothing.
  state.waiters.remove(key);
  return outcome && !outcome->failed;
}

std::string create_runtime_window(Core& core, CalculationState& state) {
  // The counter goes up even when the start fails, so a late report of a destroyed window has
  // another key than its successor's.
  const std::string label = fmt::format("{}{}", kRuntimeWindowPrefix, ++state.window_counter);
  const std::string key = "ready:" + label;
  // Before the window exists, so its page cannot report before anyone waits.
  auto future = state.waiters.add(key);

  platform::HiddenWindowSpec spec;
  spec.label = label;
  spec.address = std::string(kHostPageAddress);
  spec.title = std::string(kRuntimeWindowTitle);
  spec.width = kRuntimeWindowWidth;
  spec.height = kRuntimeWindowHeight;
  spec.private_browsing = true;
  // Holds state by reference, so state must outlive the window, and label by copy, since this
  // frame ends first.
  spec.filter = [&state, label](std::string_view address) {
    return on_runtime_navigation(state, label, kHostPageAddress, address);
  };
  try {
    core.hidden_windows().open(std::move(spec));
  } catch (const std::exception& e) {
    state.waiters.remove(key);
    throw AppError::other(e.what());
  }

  auto outcome = wait_for_outcome(state.waiters, core.shutdown(), key, future, core.config().calculations.start);
  if (outcome && !outcome->failed) {
    state.window_label.set(label);
    return label;
  }
  state.waiters.remove(key);
  destroy_runtime_window(core, label);
  // An outcome here is a reported failure; none means time ran out or the waiter was dropped.
  if (outcome) throw AppError::other(outcome->text);
  throw AppError::other("the Python runtime did not start within 45 s");
}

}  // namespace

void destroy_runtime_window(Core& core, const std::string& label) {
  try {
    core.hidden_windows().destroy(label);
  } catch (const std::exception&) {
  }
}

std::string ensure_runtime_window(Core& core) {
  auto& state = core.state<CalculationState>();
  if (auto label = state.window_label.get()) {
    if (!is_open_quietly(core, *label)) {
      state.window_label.set(std::nullopt);
    } else {
      if (answers_probe(core, state, *label)) return *label;
      destroy_runtime_window(core, *label);
      state.window_label.set(std::nullopt);
    }
  }
  return create_runtime_window(core, state);
}

void prewarm_runtime_window(Core& core, std::uint64_t generation) {
  auto& state = core.state<CalculationState>();
  auto still_latest = [&] { return state.idle_generation.load() == generation; };
  {
    // The lock covers only the warm-up and is released before the idle wait, so others can take it
    // meanwhile.
    FifoSemaphore::Slot lock(state.run_lock);
    if (core.shutdown().raised() || !still_latest()) return;
    try {
      ensure_runtime_window(core);
    } catch (const std::exception&) {
      return;  // the next run tries again
    }
  }
  // A timed wait that a newer run's end or the core's end cuts short: nothing
  // would happen at its end then, so nothing waits for it.
  if (core.shutdown().wait_for(core.config().calculations.idle, [&] { return !still_latest(); })) return;
  FifoSemaphore::Slot lock(state.run_lock);
  // Tested again, since shutdown or a newer generation may have come while waiting for the lock.
  if (core.shutdown().raised() || !still_latest()) return;
  auto label = state.window_label.take();
  if (label && is_open_quietly(core, *label)) destroy_runtime_window(core, *label);
}

std::uint64_t end_run_generation(Core& core) {
  // Raised before the wake, so the woken wait sees it: a task with generation 4 finds 5 and
  // leaves.
  std::uint64_t generation = ++core.state<CalculationState>().idle_generation;
  core.shutdown().wake();  // an older warm-up's idle wait ends now
  return generation;
}

void start_prewarm(Core& core, std::uint64_t generation) {
  core.tasks().spawn([&core, generation] {
    try {
      prewarm_runtime_window(core, generation);
    } catch (const std::exception&) {
    }
  });
}

}  // namespace zelt::python
