#pragma once
// Knowledge nodes get their missing embeddings, one batch per call.
#include <string_view>

#include "dispatch/call_context.h"

namespace zelt::commands {

inline constexpr std::string_view kEmbeddingsLogTarget = "zelt_desktop_lib::commands::embeddings";

// {"embedded": handed over now, "remaining": still without an embedding}.
Json embeddings_backfill(CallContext& ctx);

}  // namespace zelt::commands
