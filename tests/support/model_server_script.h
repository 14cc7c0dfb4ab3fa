#pragma once
// The scripted answers of the model_server program: rules read from a JSON
// file, each answering the conversation requests whose last user message (or
// system message) holds its phrase, with tool calls first and then a text.
//
//   {"answers": [{"when": "bearing", "tool_calls": [{"name": "search_kb",
//                 "arguments": {"query": "bearing temperature"}}],
//                 "text": "Below 60 C [TP-400 troubleshooting.pdf, p.1]."}]}
//
// Only requests that offer tools other than the reading's "emit" and the
// connection check's "report" are conversations; the others keep the fake
// server's own answers, so that a document is read and the check passes.
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace zelt::testing {

struct ScriptedAnswer {
  std::string when;    // in the last user message, letter case ignored; empty: any
  std::string system;  // in the system message, letter case ignored; empty: any
  Json tool_calls = Json::array();  // [{"name", "arguments"}], answered before the text
  std::string text;
};

class ModelServerScript {
 public:
  ModelServerScript() = default;
  explicit ModelServerScript(std::vector<ScriptedAnswer> answers) : answers_(std::move(answers)) {}
  // The rules of a script file's text; a sentence naming the fault otherwise.
  static ModelServerScript parse(const std::string& text);

  // The assistant message for a request, or none for the fake server's own.
  std::optional<Json> answer(const Json& request) const;

  // The text of a conversation request no rule matches.
  static std::string unscripted_text(const std::string& question);

 private:
  std::vector<ScriptedAnswer> answers_;
};

}  // namespace zelt::testing
