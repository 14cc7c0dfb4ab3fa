#pragma once
// The description's added tokens (the specials among them): found in a text
// before the model sees it, leftmost first and longest among those that start
// there, each becoming its own id.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/tokenizer/normalizers.h"

namespace zelt::ai {

struct AddedToken {
  std::u32string content;
  std::uint32_t id = 0;
  bool single_word = false;  // only where no word character touches it
  bool lstrip = false;       // takes the white space before it
  bool rstrip = false;       // takes the white space after it
  bool normalized = false;   // found in the normalised text, not the raw one
};

// A piece of text, or a token found in it.
struct TextPiece {
  std::u32string text;
  std::optional<std::uint32_t> id;
};

class AddedTokens {
 public:
  // From "added_tokens" (null or missing: none); the normaliser gives the form
  // in which the normalised ones are looked for.
  static AddedTokens from_json(const nlohmann::json& list, const Normalizer& normalizer);

  // The text cut around the tokens of one kind (raw or normalised).
  std::vector<TextPiece> split(const std::u32string& text, bool normalized) const;

 private:
  std::vector<AddedToken> tokens_;
};

}  // namespace zelt::ai
