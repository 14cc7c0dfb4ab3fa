#pragma once
// Syncing a space because the user asked: at once, waiting for a sync that
// already runs ("sync now"), or one chosen action whose outcome goes into the
// sync log.
#include "dispatch/call_context.h"

namespace zelt::commands {
Json git_sync_now(CallContext& ctx);
Json git_sync_run(CallContext& ctx);
}  // namespace zelt::commands
