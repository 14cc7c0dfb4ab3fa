#pragma once
// The conflicts a sync kept for the person to decide, and their decision.
#include <string>

#include "dispatch/call_context.h"
#include "dispatch/decode.h"

namespace zelt {

struct ResolveConflictArgs {
  std::string id;
  std::string action;  // "keep" or "restore"
  ZELT_RECORD(ResolveConflictArgs, ZELT_FIELD(id), ZELT_FIELD(action))
};

namespace commands {
Json sync_conflicts(CallContext& ctx);
Json sync_resolve_conflict(CallContext& ctx);
}  // namespace commands

}  // namespace zelt
