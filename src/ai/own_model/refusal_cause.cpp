#include "ai/own_model/refusal_cause.h"

#include <string>

#include "core/utf8_text.h"

namespace zelt::ai {

namespace {

constexpr std::string_view kNoToolsPhrases[] = {
    "does not support tools",        "tool choice requires", "enable-auto-tool-choice",
    "tool-call-parser",              "tools param requires", "--jinja",
    "tool calling is not supported", "function calling is not supported",
};

constexpr std::string_view kContextFullPhrases[] = {
    "context length",  "context_length", "context window",  "contextwindow",      "context size",
    "maximum context", "max_model_len",  "exceed_context",  "max_new_tokens",     "too many tokens",
    "prompt is too long", "input is too long", "reduce the length",
};

template <std::size_t N>
bool mentions(const std::string& text, const std::string_view (&phrases)[N]) {
  for (std::string_view phrase : phrases)
    if (text.find(phrase) != std::string::npos) return true;
  return false;
}

}  // namespace

Json refusal_cause(long status, std::string_view text) {
  if (status < 400 || status > 599) return nullptr;
  const std::string lowered = ascii_lower(text);
  if (mentions(lowered, kNoToolsPhrases)) return "no_tools";
  if (status < 500 && (status == 413 || mentions(lowered, kContextFullPhrases))) return "context_full";
  return nullptr;
}

}  // namespace zelt::ai
