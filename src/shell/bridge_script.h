#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace zelt::shell {

// The script world of the relay, its message handler and the two window events
// between it and the page.
inline constexpr const char* kRelayWorld = "zelt-bridge";
inline constexpr const char* kCallHandler = "zeltCall";
inline constexpr const char* kCallEvent = "zelt-bridge-call";
inline constexpr const char* kAnswerEvent = "zelt-bridge-answer";
// The per-process token's length: the relay's message begins with it.
inline constexpr std::size_t kTokenLength = 64;

// The script the shell puts into the top frame of "main" before any page
// script runs: `window.__ZELT_IPC__` with invoke, listen and channels.
std::string bridge_script();
// Its relay, run in the relay's world of the same frame: the only script that
// can post command calls, and the only one that learns the per-process token.
std::string relay_script(std::string_view token);

// The script that hands the answer text [id, ok, value] (ASCII JSON) to the
// page: the engine reads it as the value JSON.parse would make of the text.
// Nothing when the two could differ: that answer goes as the text itself.
std::optional<std::string> answer_script(std::string_view text);

// The script that hands one event, or one channel message, to the page.
std::string event_script(std::string_view event, const Json& payload);
std::string channel_script(std::uint64_t channel, std::uint64_t index, const Json& message);

}  // namespace zelt::shell
