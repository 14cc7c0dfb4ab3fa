/*
 * Gathers text files in a fixed order, cuts each into sentences and keeps the first of equal ones.
 * The licences come before the README and the documentation pages, so a sentence found in several
 * files keeps its earliest place.
 */
#include "support/real_sentences.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "support/build_paths.h"

namespace zelt::testing {

namespace {

// A file that cannot be opened gives an empty text, and so no sentences.
std::string text_of_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

std::vector<std::string> real_sentences() {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  // Symbolic links are left out so that one text is not read under two names. Directory order is
  // unspecified, hence the sort.
  for (const auto& entry : fs::directory_iterator("/usr/share/common-licenses"))
    if (entry.is_regular_file() && !entry.is_symlink()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  files.push_back(fs::path(source_dir()) / "README.md");
  // The documentation's pages by topic, in name order.
  std::vector<fs::path> pages;
  for (const auto& entry : fs::directory_iterator(fs::path(source_dir()) / "docs"))
    if (entry.is_regular_file() && entry.path().extension() == ".md") pages.push_back(entry.path());
  std::sort(pages.begin(), pages.end());
  files.insert(files.end(), pages.begin(), pages.end());
  std::vector<std::string> sentences;
  std::set<std::string> seen;
  for (const auto& file : files) {
    const std::string text = text_of_file(file);
    std::string sentence;
    auto finish = [&] {
      const auto first = sentence.find_first_not_of(" \t\r\n");
      if (first != std::string::npos && seen.insert(sentence.substr(first)).second)
        sentences.push_back(sentence.substr(first));
      sentence.clear();
    };
    // "One. Two\n\nThree" gives "One.", "Two " and "Three": line breaks become spaces, and only
    // leading white space is dropped. "3.14" stays whole, as no space follows its point.
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      const bool blank_line = c == '\n' && i + 1 < text.size() && text[i + 1] == '\n';
      sentence += c == '\n' ? ' ' : c;
      const bool sentence_end = (c == '.' || c == '!' || c == '?') && i + 1 < text.size() && text[i + 1] == ' ';
      if (blank_line || sentence_end) finish();
    }
    finish();
  }
  return sentences;
}

}  // namespace zelt::testing
