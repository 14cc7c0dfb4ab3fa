#pragma once
// Joining a team space from its repository's address.
#include <optional>
#include <string>

#include "dispatch/call_context.h"
#include "dispatch/decode.h"

namespace zelt {

struct JoinSpaceArgs {
  std::string remote;
  std::optional<std::string> token;  // typed for this repository
  std::string display_name;
  ZELT_RECORD(JoinSpaceArgs, ZELT_FIELD(remote), ZELT_FIELD(token), ZELT_FIELD(display_name))
};

namespace commands {
Json git_sync_join_space(CallContext& ctx);
}  // namespace commands

}  // namespace zelt
