#pragma once
#include <string>
#include <string_view>

#include "core/json.h"

namespace zelt::shell {

// The script the shell puts into the top frame of "main" before any page
// script runs: `window.__ZELT_IPC__` with invoke, listen and channels. Only
// this frame learns the per-process token that command calls must carry.
std::string bridge_script(std::string_view token);

// The script that hands one event, or one channel message, to the page.
std::string event_script(std::string_view event, const Json& payload);
std::string channel_script(std::uint64_t channel, std::uint64_t index, const Json& message);

}  // namespace zelt::shell
