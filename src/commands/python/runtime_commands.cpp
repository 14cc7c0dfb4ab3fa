/*
 * Both commands end in build_runtime_status, so the front end reads one shape whichever of them it
 * calls.
 */
#include "commands/python/runtime_commands.h"

#include "commands/python/install_runtime.h"
#include "commands/python/runtime_status.h"

namespace zelt::commands {

Json python_runtime_status(CallContext& ctx) { return python::build_runtime_status(ctx.core()); }

Json python_runtime_install(CallContext& ctx) {
  python::start_python_runtime_install(ctx.core());
  return python::build_runtime_status(ctx.core());
}

}  // namespace zelt::commands
