/*
 * Sorts a refusal into a cause by its status and by phrases found in its text. The text is lowered
 * once and then searched for one phrase list after another, and the first match decides, so the
 * order of the checks is part of the result.
 */
#include "ai/own_model/refusal_cause.h"

#include <string>

#include "core/utf8_text.h"

namespace zelt::ai {

namespace {

// Phrases in these lists must be lower case, because they are compared with lowered text; one with
// a capital would never match.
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

// A 401 or 403 whose answer blames the key or the sign-in.
constexpr std::string_view kKeyPhrases[] = {
    "api key",      "api_key",        "apikey",          "invalid key",    "incorrect key", "invalid token",
    "unauthorized", "unauthenticated", "authentication", "not authenticated", "bearer",     "credential",
};

// A 403 whose answer says the key may not do this: the model or the action
// is closed to it.
constexpr std::string_view kNoAccessPhrases[] = {
    "permission", "not allowed", "access denied", "not permitted", "forbidden", "no access", "does not have access",
};

// `N` is deduced from the list, so phrases can be added without keeping a count.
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
  // Checked before the status is looked at more closely, so a tool complaint counts for 4xx and
  // 5xx alike.
  if (mentions(lowered, kNoToolsPhrases)) return "no_tools";
  // Key phrases go first: a 403 saying "API key has no permission" fits both lists and gives
  // "key_refused". A 401 or 403 that matches neither falls through to the context check.
  if (status == 401 || status == 403) {
    if (mentions(lowered, kKeyPhrases)) return "key_refused";
    if (status == 403 && mentions(lowered, kNoAccessPhrases)) return "no_access";
  }
  // A 413 needs no phrase, so even an empty body gives "context_full". "Maximum context exceeded"
  // gives it with status 400, but null with status 500.
  if (status < 500 && (status == 413 || mentions(lowered, kContextFullPhrases))) return "context_full";
  return nullptr;
}

}  // namespace zelt::ai
