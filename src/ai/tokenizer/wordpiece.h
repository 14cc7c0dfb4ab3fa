#pragma once
// The WordPiece model: each word becomes its longest known prefix, then the
// longest known continuations ("##…"), or one unknown token as a whole.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelt::ai {

class WordPiece {
 public:
  // From the description's "model" (type WordPiece); throws TokenizerError.
  static WordPiece from_json(const nlohmann::json& model);

  // Appends the word's ids. Throws TokenizerError when the unknown token is
  // needed but not in the vocabulary.
  void tokenize(const std::u32string& word, std::vector<std::uint32_t>& ids) const;

 private:
  std::unordered_map<std::string, std::uint32_t> vocab_;
  std::string unk_token_;
  std::string prefix_;
  std::size_t max_chars_ = 100;
};

}  // namespace zelt::ai
