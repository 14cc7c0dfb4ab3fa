#pragma once
// A tokenizer built from its description file (tokenizer.json): the added
// tokens, the normaliser, the pre-tokeniser, the WordPiece model and the
// single-sequence post-processing. Read once, then shared and only read.
#include <string_view>

#include "ai/tokenizer/added_tokens.h"
#include "ai/tokenizer/normalizers.h"
#include "ai/tokenizer/post_processing.h"
#include "ai/tokenizer/pre_tokenizers.h"
#include "ai/tokenizer/wordpiece.h"

namespace zelt::ai {

class Tokenizer {
 public:
  // Throws TokenizerError with the reason: invalid JSON, a component type this
  // reader does not know, a malformed member.
  static Tokenizer from_json_text(std::string_view description);

  // The text's ids with the special tokens added, as the description
  // configures truncation and padding. Throws TokenizerError.
  Encoding encode(std::string_view text) const;

 private:
  Tokenizer(Normalizer normalizer, PreTokenizer pre_tokenizer, WordPiece model, AddedTokens added,
            PostProcessing post)
      : normalizer_(std::move(normalizer)),
        pre_tokenizer_(std::move(pre_tokenizer)),
        model_(std::move(model)),
        added_(std::move(added)),
        post_(std::move(post)) {}

  Normalizer normalizer_;
  PreTokenizer pre_tokenizer_;
  WordPiece model_;
  AddedTokens added_;
  PostProcessing post_;
};

}  // namespace zelt::ai
