#pragma once
// What a reader keeps one piece at a time (shared strings, cells, sheets,
// slides, paragraphs, relationships, pages), counted against a cap. Every
// piece costs memory and work whether or not it holds text, so a small file
// of millions of empty pieces would otherwise take gigabytes while its text
// stays under every text cap. The caps are listed in docs/documents.md.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelt::documents {

// A workbook's shared string table (either kind of Excel workbook).
inline constexpr std::uint64_t kMostSharedStrings = 10'000'000;
// The cells a workbook keeps of its sheets' first rows, all sheets together,
// and the text formulas of one sheet of an older Excel workbook.
inline constexpr std::uint64_t kMostKeptCells = 2'000'000;
// The sheets of a workbook and the slides of a deck: each is a unit of its own.
inline constexpr std::uint64_t kMostSheets = 10'000;
inline constexpr std::uint64_t kMostSlides = 10'000;
// The paragraphs (and a word file's table rows and cells) of one part: each
// starts a line of the text, also when it holds none.
inline constexpr std::uint64_t kMostParagraphs = 1'000'000;
// The relationships of one part, and what one part names through them: its
// pictures, its charts, a word file's headers and footers; and the series,
// categories and axis titles of one chart.
inline constexpr std::uint64_t kMostRelationships = 100'000;
// The pages of a PDF read in one call.
inline constexpr std::uint64_t kMostPdfPages = 20'000;
// The steps of working out an older Excel workbook's text formulas, all
// sheets together: they may name one another many times over.
inline constexpr std::uint64_t kMostFormulaSteps = 10'000'000;
// The elements of one XML part open inside one another: the parser keeps
// each of them until it ends.
inline constexpr std::uint64_t kDeepestNesting = 10'000;

class KeptCount {
 public:
  // `what` names the pieces in the cap's sentence ("shared strings").
  KeptCount(std::uint64_t cap, std::string_view what) : cap_(cap), what_(what) {}

  // Counts `n` more pieces; false once the count has passed the cap.
  bool add(std::uint64_t n = 1) {
    count_ = std::min(cap_ + 1, count_ + std::min(n, cap_ + 1));
    return !passed();
  }
  bool passed() const { return count_ > cap_; }
  std::uint64_t count() const { return count_; }
  std::uint64_t cap() const { return cap_; }

  // "more than 10,000,000 shared strings"
  std::string over_text() const;

 private:
  std::uint64_t cap_;
  std::string what_;
  std::uint64_t count_ = 0;
};

// A count in digits grouped by thousands: "10,000,000".
std::string grouped_count(std::uint64_t n);

}  // namespace zelt::documents
