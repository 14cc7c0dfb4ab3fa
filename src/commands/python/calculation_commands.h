#pragma once
// `python_run`, a task; its Stop, `python_cancel`, runs in the dispatcher
// (commands/python_cancel.h).
#include "core/json.h"
#include "dispatch/call_context.h"

namespace zelt::commands {

// `job` (text), `timeoutMs` (unsigned), `ownerId` (text, null or absent);
// answers the report text or the timed-out text as a JSON string.
Json python_run(CallContext& ctx);

}  // namespace zelt::commands
