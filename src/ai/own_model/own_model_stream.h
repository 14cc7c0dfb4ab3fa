#pragma once
// Answers of the user's own model server relayed to the page as they are
// written: the front end's request body is posted unchanged, the answer body
// goes out as text chunks, and exactly one closing message says how it ended
// (finished, cancelled, failed, or refused with its cause). A stream can be
// cancelled by its request id while it runs, or before it has started.
#include <functional>
#include <string>

#include "core/json.h"

namespace zelt {
class Core;
}

namespace zelt::ai {

// Sends one message to the page; false when the page did not take it.
using StreamSend = std::function<bool(const Json&)>;

// Runs the stream `request_id` to its closing message, which is the last one
// sent. Never throws: whatever goes wrong is told on `send`.
void stream_own_model(Core& core, const std::string& request_id, const Json& body, const StreamSend& send);

// Stops the running stream of that id, or the next one to start under it.
void cancel_own_model_stream(Core& core, const std::string& request_id);

}  // namespace zelt::ai
