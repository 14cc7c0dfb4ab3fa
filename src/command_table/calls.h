#pragma once
// Calls of a command by name, waiting for the answer: what zeltctl, tests and
// benchmarks use (the window's bridge starts calls with `dispatch_command`).
#include <string_view>

#include "core/core.h"

namespace zelt {

// Dispatches and waits for the answer; an unknown name answers "Command {} not found".
Answer call_sync(Core& core, std::string_view name, Payload payload);
Answer call_sync(Core& core, std::string_view name, const Json& payload);
// The payload as JSON text, read strictly (duplicate members are kept for the decoder).
Answer call_text(Core& core, std::string_view name, std::string_view payload_text);

}  // namespace zelt
