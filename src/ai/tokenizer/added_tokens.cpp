/*
 * Cuts a text into plain pieces and recognised tokens. from_json() stores each token's content in
 * the form it will be compared in; split() then scans for one kind per call, so the caller must
 * pass text in the matching form, raw or normalised.
 */
#include "ai/tokenizer/added_tokens.h"

#include "ai/tokenizer/description_fields.h"
#include "core/unicode_text.h"

namespace zelt::ai {

namespace {

bool is_word_character(char32_t c) { return c == U'_' || unicode::is_alphabetic(c) || unicode::is_numeric(c); }

}  // namespace

AddedTokens AddedTokens::from_json(const nlohmann::json& list, const Normalizer& normalizer) {
  AddedTokens out;
  if (list.is_null()) return out;
  if (!list.is_array()) throw TokenizerError("added_tokens must be a list");
  for (const auto& t : list) {
    if (!t.is_object() || !t.contains("id") || !t["id"].is_number_unsigned() || !t.contains("content") ||
        !t["content"].is_string())
      throw TokenizerError(fmt::format("an added token needs an id and a content: {}", t.dump()));
    AddedToken token;
    token.id = t["id"].get<std::uint32_t>();
    token.single_word = field_or(t, "single_word", false);
    token.lstrip = field_or(t, "lstrip", false);
    token.rstrip = field_or(t, "rstrip", false);
    // Special tokens default to raw matching and others to normalised; an explicit `normalized`
    // overrides either.
    token.normalized = field_or(t, "normalized", !field_or(t, "special", false));
    token.content = unicode::code_points(t["content"].get<std::string>());
    if (token.normalized) token.content = normalizer(token.content);
    // Empty content would match at every position without moving split() forward, so such a token
    // is left out.
    if (!token.content.empty()) out.tokens_.push_back(std::move(token));
  }
  return out;
}

std::vector<TextPiece> AddedTokens::split(const std::u32string& text, bool normalized) const {
  std::vector<TextPiece> out;
  std::size_t plain = 0;  // start of the text not yet handed out
  std::size_t at = 0;
  while (at < text.size()) {
    const AddedToken* best = nullptr;
    for (const auto& token : tokens_) {
      // compare() clamps the length at the end of the text, so a token that would run past it is
      // simply unequal.
      if (token.normalized != normalized || text.compare(at, token.content.size(), token.content) != 0) continue;
      const std::size_t end = at + token.content.size();
      if (token.single_word && ((at > 0 && is_word_character(text[at - 1])) ||
                                (end < text.size() && is_word_character(text[end]))))
        continue;
      // Strictly longer, so of two matches of equal length the one listed first wins.
      if (!best || token.content.size() > best->content.size()) best = &token;
    }
    if (!best) {
      ++at;
      continue;
    }
    // With both strip flags set, "a <s> b" gives "a", then " <s> " with the id, then "b". The
    // leftward scan stops at `plain`, so white space already handed out is not taken twice.
    std::size_t start = at;
    std::size_t end = at + best->content.size();
    if (best->lstrip)
      while (start > plain && unicode::is_white_space(text[start - 1])) --start;
    if (best->rstrip)
      while (end < text.size() && unicode::is_white_space(text[end])) ++end;
    if (start > plain) out.push_back({text.substr(plain, start - plain), std::nullopt});
    out.push_back({text.substr(start, end - start), best->id});
    plain = at = end;
  }
  if (plain < text.size()) out.push_back({text.substr(plain), std::nullopt});
  return out;
}

}  // namespace zelt::ai
