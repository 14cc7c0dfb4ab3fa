#pragma once
// Recently deleted: the list, and bringing one record back.
#include "dispatch/call_context.h"

namespace zelt {

namespace commands {
Json deleted_list(CallContext& ctx);
Json deleted_restore(CallContext& ctx);
}  // namespace commands

}  // namespace zelt
