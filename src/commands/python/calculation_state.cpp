/*
 * Hands a run's outcome to the waiter registered under its key.
 */
#include "commands/python/calculation_state.h"

namespace zelt::python {

void finish_runtime_waiter(CalculationState& state, const std::string& key, RunOutcome outcome) {
  state.waiters.finish(key, std::move(outcome));
}

}  // namespace zelt::python
