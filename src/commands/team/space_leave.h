#pragma once
// The command that takes the signed-in person out of a team space.
#include "dispatch/call_context.h"

namespace zelt::commands {

Json space_leave(CallContext& ctx);

}  // namespace zelt::commands
