#pragma once
// The commands of a space's sync card: what it is connected to, a test of an
// address before connecting, the overview, saving an edited configuration and
// disconnecting.
#include "dispatch/call_context.h"

namespace zelt::commands {
Json git_sync_config(CallContext& ctx);
Json git_sync_test(CallContext& ctx);
Json git_sync_status(CallContext& ctx);
Json git_sync_update(CallContext& ctx);
Json git_sync_disconnect(CallContext& ctx);
}  // namespace zelt::commands
