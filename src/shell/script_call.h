#pragma once
// Command calls as the page's relay posts them: one text, the token and then
// the calls of one turn of the page, each a head line of JSON and a line of
// its arguments' JSON; or, when the head says raw, one call whose bytes follow
// as characters U+0000 to U+00FF. And the text of an answer: [id, ok, value].
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "core/core.h"

namespace zelt::shell {

// One command call from the page, however it travelled.
struct PageCall {
  std::string name;
  std::string body;  // the arguments' JSON text, or the raw bytes
  bool raw = false;
  std::map<std::string, std::string> headers;  // names lower-cased (the file service's path and options)
};

struct ScriptCall {
  Json id;
  PageCall call;
};

struct ScriptCalls {
  std::string token;
  std::vector<ScriptCall> calls;  // at least one
};

// Nothing when the message is not of that shape.
std::optional<ScriptCalls> read_script_calls(JSCValue* message);

std::string answer_text(const Json& id, Answer answer);

// Several answers as one text, [[id, ok, value], ...], from their texts.
std::string answers_text(const std::vector<std::string>& answers);

}  // namespace zelt::shell
