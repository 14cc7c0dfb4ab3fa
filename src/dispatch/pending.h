#pragma once
// Bodies of commands that this build does not carry yet. Their keys are still
// decoded (so a malformed call fails as it will later), then the call answers
// "{name} is not available in this build yet.".
#include <string>
#include <string_view>

#include "core/error.h"
#include "dispatch/call_context.h"

namespace zelt {

[[noreturn]] inline void not_available(const CallContext& ctx) {
  throw AppError::other(std::string(ctx.command()) + " is not available in this build yet.");
}

// A command whose keys are only named: each one must be present.
template <const char* const* Keys>
Json pending_keys(CallContext& ctx) {
  for (const char* const* k = Keys; *k; ++k) ctx.require_key(*k);
  not_available(ctx);
}

// A command whose `args` record is known.
template <class Args>
Json pending_args(CallContext& ctx) {
  (void)ctx.args<Args>();
  not_available(ctx);
}

}  // namespace zelt
