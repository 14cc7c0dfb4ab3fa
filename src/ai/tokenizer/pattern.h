#pragma once
// The patterns of the Split and Replace components: a literal text, or a
// regular expression run by Oniguruma (UTF-8, Ruby syntax, as the description
// format's own implementation reads them).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelt::ai {

class Pattern {
 public:
  using Match = std::pair<std::size_t, std::size_t>;  // [start, end) in code points

  static Pattern literal(std::u32string text);
  // Throws TokenizerError when Oniguruma refuses the expression.
  static Pattern regex(const std::string& expression);
  // {"String": text} or {"Regex": expression}; throws TokenizerError otherwise.
  static Pattern from_json(const nlohmann::json& value);

  // The non-empty matches, left to right, none overlapping.
  std::vector<Match> find_all(std::u32string_view text) const;

 private:
  struct Compiled;
  std::u32string literal_;
  std::shared_ptr<Compiled> regex_;
};

}  // namespace zelt::ai
