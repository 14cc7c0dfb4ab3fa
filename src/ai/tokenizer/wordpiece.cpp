/*
 * Loads a vocabulary and cuts words greedily against it. from_json checks the model's type and ids
 * and fills in defaults; tokenize then only reads the model and appends to the caller's vector, so
 * the ids of successive words line up in order.
 */
#include "ai/tokenizer/wordpiece.h"

#include <fmt/format.h>

#include "ai/tokenizer/description_fields.h"
#include "core/unicode_text.h"

namespace zelt::ai {

WordPiece WordPiece::from_json(const nlohmann::json& model) {
  const std::string type = component_type(model, "model");
  if (type != "WordPiece") throw TokenizerError(fmt::format("model type `{}` is not supported, only WordPiece", type));
  WordPiece wp;
  const auto vocab = model.find("vocab");
  if (vocab == model.end() || !vocab->is_object()) throw TokenizerError("the WordPiece model has no vocab");
  for (auto it = vocab->begin(); it != vocab->end(); ++it) {
    if (!it->is_number_unsigned()) throw TokenizerError(fmt::format("vocab entry `{}` has no valid id", it.key()));
    wp.vocab_.emplace(it.key(), it->get<std::uint32_t>());
  }
  wp.unk_token_ = field_or<std::string>(model, "unk_token", "[UNK]");
  wp.prefix_ = field_or<std::string>(model, "continuing_subword_prefix", "##");
  wp.max_chars_ = field_or<std::size_t>(model, "max_input_chars_per_word", 100);
  return wp;
}

void WordPiece::tokenize(const std::u32string& word, std::vector<std::uint32_t>& ids) const {
  // Looked up on demand: a vocabulary without the unknown token still loads, and fails only at a
  // word that needs it.
  auto unknown = [&] {
    const auto it = vocab_.find(unk_token_);
    if (it == vocab_.end())
      throw TokenizerError(fmt::format("the unknown token `{}` is not in the vocabulary", unk_token_));
    ids.push_back(it->second);
  };
  if (word.size() > max_chars_) return unknown();

  // Held back until the whole word is matched, so a failure halfway leaves one unknown id and no
  // stray pieces.
  std::vector<std::uint32_t> pieces;
  std::size_t start = 0;
  while (start < word.size()) {
    std::size_t end = word.size();
    bool found = false;
    // Shortens from the right: with "play" and "##ing" known, "playing" shrinks from 7 code points
    // to 4, then the rest matches as "##ing" at once.
    while (end > start) {
      std::string candidate = start > 0 ? prefix_ : std::string();
      candidate += unicode::to_utf8(std::u32string_view(word).substr(start, end - start));
      if (const auto it = vocab_.find(candidate); it != vocab_.end()) {
        pieces.push_back(it->second);
        found = true;
        break;
      }
      --end;
    }
    if (!found) return unknown();
    start = end;
  }
  ids.insert(ids.end(), pieces.begin(), pieces.end());
}

}  // namespace zelt::ai
