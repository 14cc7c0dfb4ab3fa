/*
 * Turns free search text into quoted prefix phrases and joins them into a match text that asks for
 * all of them or for any.
 */
#include "workspace/index/fts_query.h"

#include <algorithm>

#include "core/utf8_text.h"

namespace zelt::workspace {

namespace {

std::string joined(const std::vector<std::string>& parts, std::string_view between) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += between;
    out += part;
  }
  return out;
}

}  // namespace

std::string FtsQuery::all_terms() const { return joined(phrases, " "); }
std::string FtsQuery::any_term() const { return joined(phrases, " OR "); }

FtsQuery build_fts_query(std::string_view query) {
  FtsQuery out;
  // Single blanks between the words, none at either end.
  const std::string words = collapse_white_space(query);
  std::size_t taken = 0;
  for (std::size_t start = 0; start < words.size() && taken < kMaxQueryWords; ++taken) {
    // After the last word find() gives npos, so the word ends with the text and the next start
    // lies past it, ending the loop.
    const std::size_t end = std::min(words.find(' ', start), words.size());
    std::string term = words.substr(start, end - start);
    // A quote inside the term would close the phrase early; `"hi"` becomes `"hi"*`, and `""`
    // leaves nothing to add.
    std::erase(term, '"');
    if (!term.empty()) out.phrases.push_back("\"" + term + "\"*");
    start = end + 1;
  }
  return out;
}

}  // namespace zelt::workspace
