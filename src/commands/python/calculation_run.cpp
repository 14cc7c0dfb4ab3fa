#include "commands/python/calculation_run.h"

#include <future>

#include "commands/python/calculation_job.h"
#include "commands/python/calculation_state.h"
#include "commands/python/runtime_dir.h"
#include "commands/python/runtime_window.h"
#include "core/error.h"
#include "core/ids.h"

namespace zelt::python {

std::string run_calculation(Core& core, const std::string& job_text, std::uint64_t timeout_ms,
                            const std::optional<std::string>& owner) {
  if (!is_python_runtime_installed(core)) throw AppError::other("the Python runtime is not downloaded yet");
  Json job = parse_calculation_job(job_text);
  auto& state = core.state<CalculationState>();

  // Declared in this order, so a failure on the way lets go of the lock first, then the owner.
  WaitingOwnerGuard waiting = register_waiting_owner(state.owners, owner);
  FifoSemaphore::Slot lock(state.run_lock);
  const std::string label = ensure_runtime_window(core);

  std::string token;
  std::future<RunOutcome> report;
  {
    std::lock_guard publish(state.publish);
    // A stopped owner's run leaves the window as it is: ready for the next run.
    if (owner && state.owners.take_mark(*owner)) throw AppError::other(std::string(kStoppedText));
    if (state.before_publish) state.before_publish();
    // From here no warm-up closes the window this run uses.
    state.window_label.take();
    token = new_uuid();
    job["token"] = token;
    report = state.waiters.add(token);
    state.current_token.set(token);
    state.current_owner.set(owner);
  }

  try {
    core.hidden_windows().evaluate(label, calculation_script(job));
  } catch (const std::exception& e) {
    finish_runtime_waiter(state, token, RunOutcome::error(e.what()));
  }
  // Counted from the hand-over: the time in line and the window's start are not the run's.
  const auto outcome = wait_for_outcome(state.waiters, core.shutdown(), token, report, calculation_limit(timeout_ms));

  state.current_token.set(std::nullopt);
  state.current_owner.set(std::nullopt);
  const std::uint64_t generation = end_run_generation(core);
  if (!outcome) state.waiters.remove(token);
  destroy_runtime_window(core, label);
  lock.release();
  start_prewarm(core, generation);
  release_waiting_owner(waiting);

  if (!outcome) return std::string(kTimedOutAnswer);
  if (outcome->failed) throw AppError::other(outcome->text);
  return outcome->text;
}

bool cancel_calculation(Core& core, const std::string& owner) {
  auto& state = core.state<CalculationState>();
  std::lock_guard publish(state.publish);
  const auto token = state.current_token.get();
  const auto current_owner = state.current_owner.get();
  if (token && current_owner && *current_owner == owner) {
    // The run ends through its own end, which destroys the window and the code running in it.
    finish_runtime_waiter(state, *token, RunOutcome::error(std::string(kStoppedText)));
    return true;
  }
  return state.owners.mark_if_counted(owner);
}

}  // namespace zelt::python
