#pragma once
// How much of what a writer was given a reader gives back: the share of the
// written words (runs of letters and digits, in any case) found in the text
// read, each counted as often as it was written.
#include <string>
#include <string_view>
#include <vector>

namespace zelt::testing {

std::vector<std::string> words_of(std::string_view text);

// 1 when every written word was read; the written words that were not, for a
// failure's message, through `missing`.
double word_recall(std::string_view written, std::string_view read, std::vector<std::string>* missing = nullptr);

}  // namespace zelt::testing
