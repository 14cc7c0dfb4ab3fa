#pragma once
// Answering the join question of a space: after a first sync asked, or after
// another computer started the repository over.
#include "dispatch/call_context.h"

namespace zelt::commands {
Json git_sync_join(CallContext& ctx);
}  // namespace zelt::commands
