#pragma once
// A BIFF8 formula that joins texts with "&", worked out from its tokens.
// LibreOffice writes such a formula's result as the number 0, without the
// STRING record that would carry its text, when it saves a workbook whose
// results it loaded rather than worked out; the text it shows is the
// formula's own. Only texts, numbers, booleans, cells of the same sheet and
// "&" are worked out: any other token leaves the formula as stored.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "documents/workbook/cell_reference.h"
#include "documents/workbook/cell_value.h"

namespace zelt::documents {

struct TextFormula {
  // The tokens, parsed in full; the formula's result is text (its last
  // operator is "&", or it is one text).
  std::string_view tokens;
};

// A text formula, or none when its result is not text or a token is outside
// the few this reader works out.
std::optional<TextFormula> text_formula(std::string_view tokens);

// The formula's text, with `cell` giving the value of a cell it names (none
// when that value is not known: the result is then none too). A cell's error
// is the result.
std::optional<CellValue> work_out(const TextFormula& formula,
                                  const std::function<std::optional<CellValue>(CellPosition)>& cell);

}  // namespace zelt::documents
