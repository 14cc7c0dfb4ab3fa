#pragma once
// The argument records of the own-model commands (under `args`).
#include <optional>
#include <string>

#include "ai/own_model/own_model_config.h"
#include "dispatch/decode.h"

namespace zelt::commands {

struct SetConfigArgs {
  ai::OwnModelConfig config;
  std::optional<std::string> key;
  ZELT_RECORD(SetConfigArgs, ZELT_FIELD(config), ZELT_FIELD(key))
};

struct StreamArgs {
  std::string request_id;
  // The complete request body for the server, sent as it is.
  Json body;
  ZELT_RECORD(StreamArgs, ZELT_FIELD(request_id), ZELT_FIELD(body))
};

struct ListModelsArgs {
  std::string base_url;
  std::optional<std::string> key;
  ZELT_RECORD(ListModelsArgs, ZELT_FIELD(base_url), ZELT_FIELD(key))
};

}  // namespace zelt::commands
