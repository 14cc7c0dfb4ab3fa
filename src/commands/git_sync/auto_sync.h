#pragma once
// The commands around the automatic sync: who is signed in, a space's automatic
// sync switch, and a space's current status.
#include <optional>
#include <string>

#include "dispatch/call_context.h"
#include "dispatch/decode.h"

namespace zelt {

struct ContextArgs {
  std::optional<std::string> org_id;
  ZELT_RECORD(ContextArgs, ZELT_FIELD(org_id))
};

struct AutoArgs {
  std::string org_id;
  bool auto_sync = false;
  ZELT_RECORD(AutoArgs, ZELT_FIELD(org_id), ZELT_FIELD_AS("auto", auto_sync))
};

struct SpaceArgs {
  std::string org_id;
  ZELT_RECORD(SpaceArgs, ZELT_FIELD(org_id))
};

// True for exactly one caller in the process: the first to set a signed-in
// person, which starts the automatic sync loop.
bool claim_auto_sync_start(Core& core);

namespace commands {
Json git_sync_set_context(CallContext& ctx);
Json git_sync_set_auto(CallContext& ctx);
Json git_sync_status_now(CallContext& ctx);
}  // namespace commands

}  // namespace zelt
