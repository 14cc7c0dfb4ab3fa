#pragma once
// The sync panel's history of a space and the news of what its syncs brought in.
#include <cstdint>
#include <optional>
#include <string>

#include "dispatch/call_context.h"
#include "dispatch/decode.h"

namespace zelt {

struct NewsArgs {
  std::string org_id;
  std::string since;
  ZELT_RECORD(NewsArgs, ZELT_FIELD(org_id), ZELT_FIELD(since))
};

// Absent: 10; 0: 1; above 100: 100.
std::int64_t history_limit(const std::optional<std::uint32_t>& limit);

namespace commands {
Json sync_history(CallContext& ctx);
Json sync_news(CallContext& ctx);
}  // namespace commands

}  // namespace zelt
