#pragma once
// The application's resource folder as the document commands pass it to their
// blocking work (where PDFium may be), or none when it cannot be resolved.
#include <filesystem>
#include <optional>

#include "core/core.h"

namespace zelt::commands {

std::optional<std::filesystem::path> command_resource_dir(const Core& core);

}  // namespace zelt::commands
