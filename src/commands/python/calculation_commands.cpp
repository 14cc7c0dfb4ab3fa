/*
 * Unpacks the three parameters of a calculation call from its context, passes them on unchecked
 * and answers with the run's text once it has ended.
 */
#include "commands/python/calculation_commands.h"

#include <cstdint>
#include <optional>
#include <string>

#include "commands/python/calculation_run.h"

namespace zelt::commands {

Json python_run(CallContext& ctx) {
  const auto job = ctx.key<std::string>("job");
  const auto timeout_ms = ctx.key<std::uint64_t>("timeoutMs");
  const auto owner = ctx.key<std::optional<std::string>>("ownerId");
  return Json(python::run_calculation(ctx.core(), job, timeout_ms, owner));
}

}  // namespace zelt::commands
