/*
 * Decides for each navigation whether the window may follow it and whether it carries a message.
 * judge_runtime_navigation parses the address and either reads a report from its query or applies
 * the page rule; it changes no state. on_runtime_navigation feeds it the current run's token, then
 * passes on the completion it found. A report that is not a JSON object leads to no completion.
 */
#include "commands/python/runtime_navigation.h"

#include <fmt/format.h>

#include "core/form_urlencoded.h"
#include "core/json.h"
#include "core/report_hosts.h"
#include "core/url.h"

namespace zelt::python {

namespace {

std::optional<WaiterCompletion> read_runtime_report(const UrlParts& url, const std::string& label,
                                                    const std::optional<std::string>& current_token) {
  FormPairs pairs = read_form_pairs(url.query.value_or(""));
  const std::string* value = first_form_value(pairs, "r");
  if (!value) return std::nullopt;
  if (value->size() > kMaxRuntimeReportBytes) {
    // Dropped unread: only the run in the page can have sent that much.
    if (!current_token) return std::nullopt;
    // The token comes from the caller, since the message that would name it is not parsed.
    return WaiterCompletion{*current_token,
                            RunOutcome::error("the calculation returned more than a report can carry")};
  }
  // With false as the last argument, malformed JSON gives a discarded value instead of throwing.
  Json message = Json::parse(*value, nullptr, false);
  if (message.is_discarded() || !message.is_object()) return std::nullopt;
  auto is_true = [&](const char* name) {
    auto it = message.find(name);
    return it != message.end() && it->is_boolean() && it->get<bool>();
  };
  auto text_of = [&](const char* name) -> const Json* {
    auto it = message.find(name);
    return it != message.end() && it->is_string() ? &*it : nullptr;
  };
  // The first match wins: {"ready":true,"token":"t"} in window "w" completes "ready:w", not "t".
  // The whole message text is passed on, so the waiter can read its other members.
  if (is_true("ready")) return WaiterCompletion{"ready:" + label, RunOutcome::message(*value)};
  if (is_true("alive")) return WaiterCompletion{"alive:" + label, RunOutcome::message(*value)};
  // A start failure completes the same key as "ready", so whoever waits for the start gets the
  // error without running into the time limit.
  if (const Json* fatal = text_of("fatal"))
    return WaiterCompletion{"ready:" + label, RunOutcome::error(fmt::format("the Python runtime did not start: {}",
                                                                            fatal->get<std::string>()))};
  if (const Json* token = text_of("token")) return WaiterCompletion{token->get<std::string>(), RunOutcome::message(*value)};
  return std::nullopt;
}

}  // namespace

bool allow_runtime_navigation(std::string_view address, std::string_view page_address) {
  auto url = parse_url(address);
  if (!url) return false;
  if (url->scheme == "about" || url->scheme == "blob") return true;
  auto page = parse_url(page_address);
  return page && url->scheme == page->scheme && url->host == page->host && url->path == page->path;
}

RuntimeNavigation judge_runtime_navigation(std::string_view address, const std::string& label,
                                           std::string_view page_address,
                                           const std::optional<std::string>& current_token) {
  auto url = parse_url(address);
  // Tested before the page rule; a report address is refused even when no message can be read from
  // it.
  if (url && url->host && *url->host == kPythonReportHost)
    return RuntimeNavigation{false, read_runtime_report(*url, label, current_token)};
  return RuntimeNavigation{allow_runtime_navigation(address, page_address), std::nullopt};
}

bool on_runtime_navigation(CalculationState& state, const std::string& label, std::string_view page_address,
                           std::string_view address) {
  RuntimeNavigation verdict = judge_runtime_navigation(address, label, page_address, state.current_token.get());
  if (verdict.completion)
    finish_runtime_waiter(state, verdict.completion->key, std::move(verdict.completion->outcome));
  return verdict.allowed;
}

}  // namespace zelt::python
