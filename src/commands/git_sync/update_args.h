#pragma once
// The argument record of saving a connected space's edited configuration.
#include <optional>
#include <string>

#include "dispatch/decode.h"
#include "git_sync/git_config.h"

namespace zelt {

struct UpdateArgs {
  std::string org_id;
  git_sync::GitConfig config;        // read by the rules of git.json
  std::optional<std::string> token;  // typed; absent, null or blank keeps the stored one
  ZELT_RECORD(UpdateArgs, ZELT_FIELD(org_id), ZELT_FIELD(config), ZELT_FIELD(token))
};

}  // namespace zelt
