#pragma once
// Sharing a machine of the personal space into a team space: what it would
// take along (or why it cannot be shared), and the share itself.
#include "dispatch/call_context.h"

namespace zelt::commands {

Json space_share_preview(CallContext& ctx);
Json space_share_machine(CallContext& ctx);

}  // namespace zelt::commands
