/*
 * Finds the matches of a pattern by plain substring search or through Oniguruma. A null regex_
 * marks the literal kind, and find_all() branches on it. Oniguruma counts bytes while callers
 * count code points, so the text is encoded for the search and the offsets are mapped back. Copies
 * of a Pattern share one compiled expression and its mutex, freed with the last copy.
 */
#include "ai/tokenizer/pattern.h"

#include <oniguruma.h>

#include <mutex>

#include <fmt/format.h>

#include "ai/tokenizer/tokenizer_error.h"
#include "core/unicode_text.h"

namespace zelt::ai {

struct Pattern::Compiled {
  regex_t* regex = nullptr;
  // One search at a time per expression: Oniguruma's objects are not shared safely.
  std::mutex mutex;
  ~Compiled() {
    if (regex) onig_free(regex);
  }
};

namespace {

// The library is set up on the first regex() call, from whichever thread; others arriving
// meanwhile wait until it is done.
void initialise_oniguruma() {
  static std::once_flag once;
  std::call_once(once, [] {
    OnigEncoding encodings[] = {ONIG_ENCODING_UTF8};
    onig_initialize(encodings, 1);
  });
}

std::string onig_message(int code, OnigErrorInfo* info) {
  OnigUChar text[ONIG_MAX_ERROR_MESSAGE_LEN];
  const int n = info ? onig_error_code_to_str(text, code, info) : onig_error_code_to_str(text, code);
  return std::string(reinterpret_cast<const char*>(text), n > 0 ? static_cast<std::size_t>(n) : 0);
}

}  // namespace

Pattern Pattern::literal(std::u32string text) {
  Pattern p;
  p.literal_ = std::move(text);
  return p;
}

Pattern Pattern::regex(const std::string& expression) {
  initialise_oniguruma();
  auto compiled = std::make_shared<Compiled>();
  OnigErrorInfo info;
  const auto* begin = reinterpret_cast<const OnigUChar*>(expression.data());
  const int rc = onig_new(&compiled->regex, begin, begin + expression.size(), ONIG_OPTION_NONE, ONIG_ENCODING_UTF8,
                          ONIG_SYNTAX_RUBY, &info);
  if (rc != ONIG_NORMAL) {
    // The exception below destroys `compiled`, and a null pointer keeps ~Compiled() from freeing
    // an expression that was not built.
    compiled->regex = nullptr;
    throw TokenizerError(fmt::format("invalid regular expression `{}`: {}", expression, onig_message(rc, &info)));
  }
  Pattern p;
  p.regex_ = std::move(compiled);
  return p;
}

Pattern Pattern::from_json(const nlohmann::json& value) {
  if (value.is_object() && value.size() == 1) {
    if (value.contains("String") && value["String"].is_string())
      return literal(unicode::code_points(value["String"].get<std::string>()));
    if (value.contains("Regex") && value["Regex"].is_string()) return regex(value["Regex"].get<std::string>());
  }
  throw TokenizerError(fmt::format("a pattern must be {{\"String\": …}} or {{\"Regex\": …}}, not {}", value.dump()));
}

std::vector<Pattern::Match> Pattern::find_all(std::u32string_view text) const {
  std::vector<Match> out;
  if (!regex_) {
    // An empty literal matches nothing; searching for it would find the same position for ever.
    if (literal_.empty()) return out;
    for (std::size_t at = text.find(literal_); at != std::u32string_view::npos;
         at = text.find(literal_, at + literal_.size()))
      out.emplace_back(at, at + literal_.size());
    return out;
  }
  // Searched as UTF-8; byte offsets map back to code points.
  std::string utf8;
  std::vector<std::size_t> index_at_byte;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unicode::append_utf8(utf8, text[i]);
    // Each byte gets the index of its character: for "é!" the table is 0, 0, 1. The closing entry,
    // here 2, lets a match that ends with the text map back too.
    index_at_byte.resize(utf8.size(), i);
  }
  index_at_byte.push_back(text.size());
  const auto* s = reinterpret_cast<const OnigUChar*>(utf8.data());
  const auto* end = s + utf8.size();
  std::lock_guard lock(regex_->mutex);
  OnigRegion* region = onig_region_new();
  std::size_t from = 0;
  while (from <= utf8.size()) {
    // `s` stays the start of the whole text and only the search position moves, so anchors and
    // look-behind still see what precedes `from`.
    const int r = onig_search(regex_->regex, s, end, s + from, end, region, ONIG_OPTION_NONE);
    if (r < 0) break;
    const auto b = static_cast<std::size_t>(region->beg[0]);
    const auto e = static_cast<std::size_t>(region->end[0]);
    if (e > b) {
      out.emplace_back(index_at_byte[b], index_at_byte[e]);
      from = e;
    } else {
      // An empty match: go on after the next character.
      if (b >= utf8.size()) break;
      // Bytes of the form 10xxxxxx continue a character, and a search must not start inside one.
      std::size_t next = b + 1;
      while (next < utf8.size() && (static_cast<unsigned char>(utf8[next]) & 0xC0) == 0x80) ++next;
      from = next;
    }
  }
  onig_region_free(region, 1);
  return out;
}

}  // namespace zelt::ai
