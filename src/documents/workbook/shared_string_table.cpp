#include "documents/workbook/shared_string_table.h"

#include <limits>

namespace zelt::documents {

bool SharedStringTable::add(std::string_view text) {
  // The readers' text caps keep the buffer far below 4 GiB; were it to get
  // there, the table is full all the same.
  if (text.size() > std::numeric_limits<std::uint32_t>::max() - text_.size()) count_.add(count_.cap() + 1);
  if (!count_.add()) return false;
  text_.append(text);
  ends_.push_back(static_cast<std::uint32_t>(text_.size()));
  return true;
}

std::string_view SharedStringTable::at(std::size_t index) const {
  const std::uint32_t begin = index == 0 ? 0 : ends_[index - 1];
  return std::string_view(text_).substr(begin, ends_[index] - begin);
}

}  // namespace zelt::documents
