/*
 * Turns text into ids in stages: added tokens are cut out first, the rest is normalised, cut again
 * for added tokens, split into words and looked up in the WordPiece model. from_json_text builds
 * every stage before it constructs the tokenizer, so a bad description leaves no half-built
 * object. encode gathers the ids in one local vector in text order, which post-processing then
 * takes over.
 */
#include "ai/tokenizer/tokenizer.h"

#include "ai/tokenizer/tokenizer_error.h"
#include "core/unicode_text.h"

namespace zelt::ai {

namespace {

const nlohmann::json& member(const nlohmann::json& root, const char* name) {
  // A static null, so the returned reference outlives the call; an absent member and an explicit
  // null look alike to the parsers.
  static const nlohmann::json none;
  const auto it = root.find(name);
  return it == root.end() ? none : *it;
}

}  // namespace

Tokenizer Tokenizer::from_json_text(std::string_view description) {
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(description);
  } catch (const nlohmann::json::exception& e) {
    throw TokenizerError(e.what());
  }
  if (!root.is_object()) throw TokenizerError("the description is not a JSON object");
  try {
    Normalizer normalizer = parse_normalizer(member(root, "normalizer"));
    PreTokenizer pre_tokenizer = parse_pre_tokenizer(member(root, "pre_tokenizer"));
    if (member(root, "model").is_null()) throw TokenizerError("the description has no model");
    WordPiece model = WordPiece::from_json(member(root, "model"));
    // Needs the normaliser, so it has to run before the move below gives it away.
    AddedTokens added = AddedTokens::from_json(member(root, "added_tokens"), normalizer);
    PostProcessing post =
        PostProcessing::from_json(member(root, "post_processor"), member(root, "truncation"), member(root, "padding"));
    return Tokenizer(std::move(normalizer), std::move(pre_tokenizer), std::move(model), std::move(added),
                     std::move(post));
  } catch (const nlohmann::json::exception& e) {
    throw TokenizerError(e.what());
  }
}

Encoding Tokenizer::encode(std::string_view text) const {
  std::vector<std::uint32_t> ids;
  for (const auto& raw : added_.split(unicode::code_points(text), false)) {
    if (raw.id) {
      ids.push_back(*raw.id);
      continue;
    }
    for (const auto& piece : added_.split(normalizer_(raw.text), true)) {
      if (piece.id) {
        ids.push_back(*piece.id);
        continue;
      }
      for (const auto& word : pre_tokenizer_(piece.text)) model_.tokenize(word, ids);
    }
  }
  return post_.apply(std::move(ids));
}

}  // namespace zelt::ai
