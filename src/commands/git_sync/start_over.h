#pragma once
// Replacing a space's repository history by one fresh commit of this
// computer's data.
#include "dispatch/call_context.h"

namespace zelt::commands {
Json git_sync_start_over(CallContext& ctx);
}  // namespace zelt::commands
