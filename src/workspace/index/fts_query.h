#pragma once
// The full-text match texts of a search query: its first eight words, double
// quotes removed, each a quoted phrase whose last token also matches as a prefix.
#include <string>
#include <string_view>
#include <vector>

namespace zelt::workspace {

inline constexpr std::size_t kMaxQueryWords = 8;

struct FtsQuery {
  std::vector<std::string> phrases;  // "\"term\"*" per term; none when no term is left
  std::string all_terms() const;     // every term must occur
  std::string any_term() const;      // one term suffices
};

// Words are split at Unicode white space; a word made only of double quotes
// gives no term but still counts among the eight.
FtsQuery build_fts_query(std::string_view query);

}  // namespace zelt::workspace
