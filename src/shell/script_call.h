#pragma once
// A command call as the page's relay posts it ({token, call}: a head line of
// JSON, then the arguments' JSON or, when the head says raw, the bytes as
// characters U+0000 to U+00FF), and the text of its answer: [id, ok, value].
#include <map>
#include <optional>
#include <string>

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
  std::string token;
  Json id;
  PageCall call;
};

// Nothing when the message is not of that shape.
std::optional<ScriptCall> read_script_call(JSCValue* message);
std::string answer_text(const Json& id, Answer answer);

}  // namespace zelt::shell
