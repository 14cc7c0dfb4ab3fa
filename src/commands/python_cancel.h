#pragma once
#include "core/json.h"
#include "dispatch/call_context.h"

namespace zelt::commands {

// Stops the Python run of an owner, or marks the owner's waiting runs.
// Answers whether it stopped or marked something.
Json python_cancel(CallContext& ctx);

}  // namespace zelt::commands
