#pragma once
// Connecting a space to an existing repository by its address, and its first
// sync.
#include "dispatch/call_context.h"

namespace zelt::commands {
Json git_sync_connect(CallContext& ctx);
}  // namespace zelt::commands
