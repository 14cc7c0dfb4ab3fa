#pragma once
// The argument record of connecting a space to a repository by its address.
#include <optional>
#include <string>

#include "dispatch/decode.h"
#include "git_sync/git_config.h"

namespace zelt {

struct ConnectArgs {
  std::string org_id;
  git_sync::GitConfig config;        // as the form filled it; "auto" may be absent
  std::optional<std::string> token;  // typed by the user
  std::optional<std::string> join;   // "add", "replace" or "mirror"
  ZELT_RECORD(ConnectArgs, ZELT_FIELD(org_id), ZELT_FIELD(config), ZELT_FIELD(token), ZELT_FIELD(join))
};

}  // namespace zelt
