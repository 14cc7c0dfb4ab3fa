#pragma once
// The shared strings of a workbook (either kind of Excel workbook), which
// text cells name by index, kept in one buffer: a string costs its text and
// four bytes, so a table of millions of empty strings stays small, and it
// holds at most kMostSharedStrings of them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "documents/units/kept_count.h"

namespace zelt::documents {

class SharedStringTable {
 public:
  // Adds the next string; false (keeping nothing more) once the table has
  // passed its cap, which count() then tells.
  bool add(std::string_view text);
  std::size_t size() const { return ends_.size(); }
  // The string at `index`, which must be below size().
  std::string_view at(std::size_t index) const;
  std::uint64_t text_bytes() const { return text_.size(); }
  const KeptCount& count() const { return count_; }

 private:
  std::string text_;
  // Where each string ends in `text_`.
  std::vector<std::uint32_t> ends_;
  KeptCount count_{kMostSharedStrings, "shared strings"};
};

}  // namespace zelt::documents
