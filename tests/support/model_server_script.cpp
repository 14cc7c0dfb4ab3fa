/*
 * Turns a JSON script into an ordered list of rules and picks a conversation's answer from them.
 * Parsing stops with an exception at the first fault, so no half-read script comes into use.
 * Answering keeps no state between requests: how far a turn has come is read from the messages of
 * the request itself.
 */
#include "support/model_server_script.h"

#include <algorithm>
#include <stdexcept>

#include "core/utf8_text.h"
#include "support/fake_model_server.h"

namespace zelt::testing {

namespace {

bool holds(const std::string& text, const std::string& phrase) {
  return phrase.empty() || ascii_lower(text).find(ascii_lower(phrase)) != std::string::npos;
}

// One "emit" or "report" among the tools is enough to rule a request out, and so is offering no
// tools.
bool is_conversation(const Json& request) {
  const auto tools = FakeModelServer::offered_tools(request);
  if (tools.empty()) return false;
  return std::none_of(tools.begin(), tools.end(), [](const std::string& t) { return t == "emit" || t == "report"; });
}

std::string text_member(const Json& rule, const char* name) {
  if (!rule.contains(name)) return "";
  if (!rule[name].is_string()) throw std::runtime_error(std::string("\"") + name + "\" must be a text");
  return rule[name].get<std::string>();
}

}  // namespace

ModelServerScript ModelServerScript::parse(const std::string& text) {
  // The `false` turns parse exceptions off: broken JSON comes back discarded and meets the same
  // error as a wrong shape.
  Json script = Json::parse(text, nullptr, false);
  if (script.is_discarded() || !script.is_object() || !script.contains("answers") || !script["answers"].is_array())
    throw std::runtime_error("a script is a JSON object with a list \"answers\"");
  std::vector<ScriptedAnswer> answers;
  for (const auto& rule : script["answers"]) {
    if (!rule.is_object()) throw std::runtime_error("each answer is a JSON object");
    ScriptedAnswer a{text_member(rule, "when"), text_member(rule, "system"), Json::array(), text_member(rule, "text")};
    for (const auto& call : rule.value("tool_calls", Json::array())) {
      if (!call.is_object() || !call.contains("name") || !call["name"].is_string())
        throw std::runtime_error("each tool call has a \"name\"");
      a.tool_calls.push_back(Json{{"name", call["name"]}, {"arguments", call.value("arguments", Json::object())}});
    }
    answers.push_back(std::move(a));
  }
  return ModelServerScript(std::move(answers));
}

std::string ModelServerScript::unscripted_text(const std::string& question) {
  return "This is Zelt's test model server, and it has no scripted answer for: " + question;
}

std::optional<Json> ModelServerScript::answer(const Json& request) const {
  if (!is_conversation(request)) return std::nullopt;
  const std::string question = FakeModelServer::last_user_text(request);
  const std::string system = FakeModelServer::system_text(request);
  for (const auto& a : answers_) {
    // The first rule with both phrases present wins, so a narrow rule must stand before a broad
    // one; a rule with two empty phrases hides all that follow it.
    if (!holds(question, a.when) || !holds(system, a.system)) continue;
    // A rule with tool calls answers twice in a turn: with the calls while none follow the last
    // user message, then with its text once the request carries them.
    if (!a.tool_calls.empty() && FakeModelServer::calls_since_last_user(request).empty()) {
      std::vector<std::pair<std::string, Json>> calls;
      for (const auto& c : a.tool_calls) calls.emplace_back(c["name"].get<std::string>(), c["arguments"]);
      return FakeModelServer::tool_calls_answer(calls);
    }
    return FakeModelServer::text_answer(a.text);
  }
  return FakeModelServer::text_answer(unscripted_text(question));
}

}  // namespace zelt::testing
