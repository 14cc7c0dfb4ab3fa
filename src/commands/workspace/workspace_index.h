#pragma once
// The workspace index's commands: the incremental update of a space's index,
// and the fused search by words and meaning over it.
#include "dispatch/call_context.h"

namespace zelt::commands {
Json workspace_index_update(CallContext& ctx);
Json workspace_search(CallContext& ctx);
}  // namespace zelt::commands
