#pragma once
// The models of a server the user is still setting up, asked with the key
// they typed. Nothing is read from or written to the settings file or the
// keychain.
#include <optional>
#include <string>

#include "core/json.h"

namespace zelt {
class Core;
}

namespace zelt::ai {

// {"kind":"found","models":[ids in the server's order],"windows":{id: max_model_len}},
// {"kind":"refused","status":…,"host":…} or {"kind":"unreachable","host":…,"message":…}.
// Throws AppError for an address or key the rules refuse.
Json list_server_models(Core& core, const std::string& base_url, const std::optional<std::string>& typed_key);

}  // namespace zelt::ai
