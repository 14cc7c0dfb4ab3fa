#pragma once
// The normalisers of a tokenizer description: each turns a piece of text into
// its normalised form, code point by code point.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace zelt::ai {

using Normalizer = std::function<std::u32string(std::u32string)>;

// The normaliser a description names (null: none). Throws TokenizerError for a
// type this reader does not know, or a malformed one.
Normalizer parse_normalizer(const nlohmann::json& description);

}  // namespace zelt::ai
