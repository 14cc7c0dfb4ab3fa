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

struct ListModelsArgs {
  std::string base_url;
  std::optional<std::string> key;
  ZELT_RECORD(ListModelsArgs, ZELT_FIELD(base_url), ZELT_FIELD(key))
};

}  // namespace zelt::commands
