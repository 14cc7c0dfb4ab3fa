#pragma once
// The settings screen's connection to the user's own model server: what is
// saved, saving a new address, model and key, and forgetting them. The file
// and the keychain are read afresh on every call; nothing is kept in memory.
#include <optional>
#include <string>

#include "ai/own_model/own_model_config.h"
#include "core/json.h"

namespace zelt {
class Core;
}

namespace zelt::ai {

// {"config": the saved record or null, "has_key": a key is stored for its address}.
Json own_model_state(Core& core);

// Checks and saves the record, and the key when one is typed; answers the new
// state. The keychain changes before the file, and a refusal of any check
// leaves both as they were. Throws AppError with a sentence for the user.
Json save_own_model(Core& core, OwnModelConfig config, const std::optional<std::string>& typed_key);

// Removes the file and the key; every failure is ignored.
void forget_own_model(Core& core);

}  // namespace zelt::ai
