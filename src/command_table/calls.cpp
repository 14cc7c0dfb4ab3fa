/*
 * Turns the dispatcher's callback into a plain return value: the responder fills a promise and the
 * caller waits on its future. The JSON and text forms both end in the Payload overload.
 */
#include "command_table/calls.h"

#include <future>

#include "command_table/dispatcher.h"
#include "core/brief_spin.h"

namespace zelt {

Answer call_sync(Core& core, std::string_view name, Payload payload) {
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  Call call{std::string(name), std::move(payload), [promise](Answer a) { promise->set_value(std::move(a)); }};
  // Must return before the wait: a dropped call never sets the promise, which the local pointer
  // still keeps alive.
  if (!dispatch_command(core, std::move(call)))
    return Answer{false, Json("Command " + std::string(name) + " not found")};
  return get_soon(future);
}

Answer call_sync(Core& core, std::string_view name, const Json& payload) {
  return call_sync(core, name, Payload::from_json(payload));
}

Answer call_text(Core& core, std::string_view name, std::string_view payload_text) {
  json::Node node;
  try {
    node = json::parse_strict(payload_text);
  } catch (const json::ParseError& e) {
    return Answer{false, Json(std::string("The command payload is not valid JSON: ") + e.what())};
  }
  return call_sync(core, name, Payload::from_node(std::move(node)));
}

}  // namespace zelt
