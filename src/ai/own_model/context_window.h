#pragma once
// The configured model's context window, asked of the configured server: its
// model list first, then, for an address ending in /v1, the running models and
// the properties at the server's origin (without the key). Every failed step
// falls through to the next.
#include <cstdint>
#include <optional>

namespace zelt {
class Core;
}

namespace zelt::ai {

// None when nothing is saved (no request is made) or no step gives a window.
// Throws AppError only for the settings: the data directory, or a stored key
// that plain http would carry to another computer.
std::optional<std::uint32_t> find_context_window(Core& core);

}  // namespace zelt::ai
