#pragma once
// A workbook reader's failure: its text names what was wrong ("shared string
// 7 is past the table of 3 strings"). The unit reader puts it into the
// sentence the user sees, for the whole workbook or for one sheet.
#include <stdexcept>

namespace zelt::documents {

class WorkbookError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zelt::documents
