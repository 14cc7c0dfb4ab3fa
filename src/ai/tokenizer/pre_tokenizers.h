#pragma once
// The pre-tokenisers of a tokenizer description: each cuts a normalised piece
// into the words the model then looks up.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelt::ai {

using PreTokenizer = std::function<std::vector<std::u32string>(const std::u32string&)>;

// The pre-tokeniser a description names (null: the piece stays whole). Throws
// TokenizerError for a type this reader does not know, or a malformed one.
PreTokenizer parse_pre_tokenizer(const nlohmann::json& description);

}  // namespace zelt::ai
