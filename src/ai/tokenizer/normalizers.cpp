/*
 * Builds the function that a JSON description names. parse_normalizer() chooses by "type", reads
 * the options once and returns a closure that holds them, so a malformed description throws while
 * it is being read and not when text arrives. A Sequence parses its steps recursively and passes
 * each one's output to the next. The helpers are text-to-text passes that the closures combine.
 */
#include "ai/tokenizer/normalizers.h"

#include <fmt/format.h>

#include "ai/tokenizer/description_fields.h"
#include "ai/tokenizer/pattern.h"
#include "core/unicode_text.h"

namespace zelt::ai {

namespace {

using unicode::NormalForm;

// Covers the ideograph blocks, their extensions and the compatibility forms; kana and hangul fall
// outside and so get no blanks around them.
bool is_cjk_ideograph(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x2A6DF) ||
         (c >= 0x2A700 && c <= 0x2B73F) || (c >= 0x2B740 && c <= 0x2B81F) || (c >= 0x2B920 && c <= 0x2CEAF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F);
}

bool is_kept_control(char32_t c) { return c == U'\t' || c == U'\n' || c == U'\r'; }

// Drops NUL, U+FFFD and the controls, formats, surrogates and private-use
// characters first, then turns white space into blanks, so U+000B, U+000C and
// U+0085 go rather than become blanks. Unassigned code points stay, as the
// reference tokenizers library keeps them: their word becomes the unknown token.
std::u32string clean_text(const std::u32string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c == 0 || c == 0xFFFD || (unicode::is_assigned_other(c) && !is_kept_control(c))) continue;
    out.push_back(unicode::is_white_space(c) || is_kept_control(c) ? U' ' : c);
  }
  return out;
}

// Blanks on both sides make each ideograph a word of its own for a later split on white space:
// "a中b" becomes "a 中 b". Two adjacent ideographs get two blanks between them.
std::u32string space_cjk(const std::u32string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (is_cjk_ideograph(c)) {
      out.push_back(U' ');
      out.push_back(c);
      out.push_back(U' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::u32string drop_nonspacing_marks(const std::u32string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text)
    if (!unicode::is_nonspacing_mark(c)) out.push_back(c);
  return out;
}

std::u32string lower_each(const std::u32string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text) out += unicode::lower_code_point(c);
  return out;
}

std::u32string strip(const std::u32string& text, bool left, bool right) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  if (left)
    while (begin < end && unicode::is_white_space(text[begin])) ++begin;
  // Runs after the left scan and stops at `begin`, so a text of white space alone gives an empty
  // string and the length below cannot wrap round.
  if (right)
    while (end > begin && unicode::is_white_space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

Normalizer bert_normalizer(const nlohmann::json& d) {
  const bool clean = field_or(d, "clean_text", true);
  const bool chinese = field_or(d, "handle_chinese_chars", true);
  const bool lowercase = field_or(d, "lowercase", true);
  // No value means: strip accents exactly when lower-casing.
  const bool accents = field_or(d, "strip_accents", lowercase);
  // Captured by value because the flags are locals and the returned function outlives this call.
  return [=](std::u32string text) {
    if (clean) text = clean_text(text);
    if (chinese) text = space_cjk(text);
    // Decomposing first is what exposes the accents: U+00E9 becomes e and U+0301, and only the
    // mark is dropped. The text is not composed again afterwards.
    if (accents) text = drop_nonspacing_marks(unicode::normalize(text, NormalForm::Nfd));
    if (lowercase) text = lower_each(text);
    return text;
  };
}

Normalizer normal_form(NormalForm form) {
  return [form](std::u32string text) { return unicode::normalize(text, form); };
}

Normalizer replace(const nlohmann::json& d) {
  const auto it = d.find("pattern");
  if (it == d.end()) throw TokenizerError("the Replace normalizer has no pattern");
  // Compiled once here; the closure's copy shares the compiled expression, so a bad one throws
  // now.
  const Pattern pattern = Pattern::from_json(*it);
  const std::u32string content = unicode::code_points(field_or<std::string>(d, "content", ""));
  return [pattern, content](std::u32string text) {
    std::u32string out;
    std::size_t at = 0;
    // Copies the text between matches and puts `content` in place of each: with "b" replaced by
    // "xy", "abcb" becomes "axycxy". `content` goes in as it stands, so group references are not
    // expanded.
    for (const auto& [start, end] : pattern.find_all(text)) {
      out.append(text, at, start - at);
      out += content;
      at = end;
    }
    out.append(text, at, std::u32string::npos);
    return out;
  };
}

}  // namespace

Normalizer parse_normalizer(const nlohmann::json& d) {
  if (d.is_null()) return [](std::u32string text) { return text; };
  const std::string type = component_type(d, "normalizer");
  if (type == "BertNormalizer") return bert_normalizer(d);
  if (type == "Lowercase") return [](std::u32string text) { return lower_each(text); };
  if (type == "NFD") return normal_form(NormalForm::Nfd);
  if (type == "NFC") return normal_form(NormalForm::Nfc);
  if (type == "NFKD") return normal_form(NormalForm::Nfkd);
  if (type == "NFKC") return normal_form(NormalForm::Nfkc);
  // Does not decompose by itself: a precomposed U+00E9 passes unchanged unless an earlier step
  // such as NFD has split it.
  if (type == "StripAccents") return [](std::u32string text) { return drop_nonspacing_marks(text); };
  if (type == "Strip") {
    const bool left = field_or(d, "strip_left", true);
    const bool right = field_or(d, "strip_right", true);
    return [=](std::u32string text) { return strip(text, left, right); };
  }
  if (type == "Replace") return replace(d);
  if (type == "Sequence") {
    std::vector<Normalizer> steps;
    // Sequences may nest, and a null step leaves the text as it is.
    for (const auto& step : member_array(d, "normalizers")) steps.push_back(parse_normalizer(step));
    return [steps](std::u32string text) {
      for (const auto& step : steps) text = step(std::move(text));
      return text;
    };
  }
  throw TokenizerError(fmt::format("unknown normalizer type `{}`", type));
}

}  // namespace zelt::ai
