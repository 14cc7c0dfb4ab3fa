#pragma once
// The commands about team spaces the signed-in person has left: which still
// have data on this computer, and taking one's data off it.
#include "dispatch/call_context.h"

namespace zelt::commands {

Json space_former(CallContext& ctx);
Json space_remove_data(CallContext& ctx);

}  // namespace zelt::commands
