#pragma once
// The commands of the Python runtime's install: the state, and the start of
// the background install. Both answer `PythonRuntimeStatus`.
#include "core/json.h"
#include "dispatch/call_context.h"

namespace zelt::commands {

Json python_runtime_status(CallContext& ctx);
// Returns at once with the status taken after the decision; the install goes
// on as a task of its own.
Json python_runtime_install(CallContext& ctx);

}  // namespace zelt::commands
