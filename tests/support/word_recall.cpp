/*
 * Splits two texts into lowercase words and counts how many words of the first turn up in the
 * second, using each word read at most once.
 */
#include "support/word_recall.h"

#include <map>

namespace zelt::testing {

namespace {

// ASCII letters and digits, and every byte of a UTF-8 sequence (so "°C" and
// "Größe" stay whole).
bool is_word_byte(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80; }

}  // namespace

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_word_byte(c)) {
      // Only ASCII capitals are folded; the bytes of a UTF-8 sequence pass unchanged, so "É" and
      // "é" stay different words.
      word.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : ch);
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

double word_recall(std::string_view written, std::string_view read, std::vector<std::string>* missing) {
  std::map<std::string, int> available;
  for (auto& word : words_of(read)) ++available[word];
  const auto wanted = words_of(written);
  if (wanted.empty()) return 1.0;
  std::size_t found = 0;
  // Each match uses up one copy: "Seal seal leaks" against "seal leaks" finds 2 of 3, returns
  // about 0.67 and adds one "seal" to `missing`.
  for (const auto& word : wanted) {
    if (available[word] > 0) {
      --available[word];
      ++found;
    } else if (missing) {
      missing->push_back(word);
    }
  }
  return static_cast<double>(found) / static_cast<double>(wanted.size());
}

}  // namespace zelt::testing
