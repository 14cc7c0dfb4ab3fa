#include "documents/workbook/xls/xls_sheet.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "documents/units/kept_count.h"
#include "documents/workbook/cell_reference.h"
#include "documents/workbook/workbook_error.h"
#include "documents/workbook/xls/biff_records.h"
#include "documents/workbook/xls/biff_strings.h"
#include "documents/workbook/xls/text_formula.h"

namespace zelt::documents {

namespace {

// A cell record begins with its row, column and format index.
constexpr std::size_t kCellHeader = 6;
// A FORMULA record's tokens: their length, then the tokens themselves.
constexpr std::size_t kFormulaTokenLength = 20;
constexpr std::size_t kFormulaTokens = 22;
// How many text formulas deep one may name another before it is left empty.
constexpr int kDeepestTextFormula = 16;

std::optional<std::string_view> error_text(std::uint8_t code) {
  switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    default: return std::nullopt;
  }
}

class SheetRecords {
 public:
  SheetRecords(std::string_view stream, const XlsGlobals& globals, const XlsSheetEntry& sheet, std::uint64_t kept_rows,
               std::shared_ptr<KeptCount> kept_cells, KeptCount& formula_steps)
      : reader_(stream, sheet.offset),
        globals_(globals),
        kept_rows_(kept_rows),
        cells_(kept_rows, std::move(kept_cells)),
        steps_(formula_steps) {}

  SheetCells read() {
    const auto bof = reader_.next();
    if (!bof || bof->type != biff::kBof || bof->data.size() < 4)
      throw WorkbookError("its records do not begin with a BOF record");
    if (read_u16(bof->data, 0) != biff::kBiff8) throw WorkbookError("its records are not BIFF8");
    // Charts embedded in a sheet bring their own BOF and EOF.
    int depth = 1;
    while (depth > 0) {
      const auto record = reader_.next();
      if (!record) throw WorkbookError("its records end without an EOF record");
      if (record->type == biff::kBof) {
        ++depth;
      } else if (record->type == biff::kEof) {
        --depth;
      } else if (depth == 1) {
        take(*record);
      }
    }
    settle_pending_text();
    work_out_text_formulas();
    return std::move(cells_);
  }

 private:

  static void need(const BiffRecord& record, std::size_t size, std::string_view name) {
    if (record.data.size() < size) throw WorkbookError(fmt::format("truncated {} record at offset {}", name, record.offset));
  }

  static CellPosition position(const BiffRecord& record) {
    return CellPosition{read_u16(record.data, 0), read_u16(record.data, 2)};
  }

  static double finite(double value, CellPosition at) {
    if (!std::isfinite(value)) throw WorkbookError(fmt::format("cell {} holds no number", cell_name(at.row, at.column)));
    return value;
  }

  // An RK number: 30 bits of an integer or of a double's high bits, maybe
  // divided by 100.
  static CellValue rk_value(std::uint32_t rk, CellPosition at) {
    const bool hundredths = (rk & 0x01) != 0;
    if (rk & 0x02) {
      const std::int64_t whole = static_cast<std::int32_t>(rk) >> 2;
      if (!hundredths) return whole;
      return static_cast<double>(whole) / 100.0;
    }
    double value = std::bit_cast<double>(static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32);
    if (hundredths) value /= 100.0;
    return finite(value, at);
  }

  CellValue error_cell(std::uint8_t code, CellPosition at) const {
    const auto text = error_text(code);
    if (!text)
      throw WorkbookError(fmt::format("cell {} holds the unknown error code {:#04x}", cell_name(at.row, at.column), code));
    return CellError{std::string(*text)};
  }

  CellValue shared_string(std::uint32_t index, CellPosition at) const {
    const auto& strings = globals_.shared_strings;
    if (index < strings.size()) return CellText{std::string(strings.at(index))};
    if (globals_.shared_strings_cut)
      throw WorkbookError(fmt::format("cell {} names shared string {}, but {}", cell_name(at.row, at.column), index,
                                      *globals_.shared_strings_cut));
    throw WorkbookError(fmt::format("cell {} names shared string {}, past the table of {} strings",
                                    cell_name(at.row, at.column), index, strings.size()));
  }

  std::string continued_string(const BiffRecord& record, std::size_t from, std::string_view name) {
    std::vector<std::string_view> pieces{record.data.substr(from)};
    for (auto piece : reader_.continuations()) pieces.push_back(piece);
    ContinuedBytes bytes(std::move(pieces), fmt::format("{} record at offset {}", name, record.offset));
    return bytes.unicode_string();
  }

  void put(CellPosition at, CellValue value) { cells_.add(at.row, at.column, std::move(value)); }

  void take(const BiffRecord& record) {
    switch (record.type) {
      case biff::kString: {
        if (!pending_text_) return;  // a STRING with no formula before it says nothing
        const CellPosition at = *pending_text_;
        pending_text_.reset();
        pending_tokens_ = {};
        put(at, CellText{continued_string(record, 0, "STRING")});
        return;
      }
      case biff::kLabelSst:
      case biff::kLabel:
      case biff::kNumber:
      case biff::kRk:
      case biff::kMulRk:
      case biff::kBoolErr:
      case biff::kFormula:
        // A text formula whose STRING record never came has no result:
        // its cell stays empty, as one whose result was never worked out,
        // unless its tokens can be worked out.
        settle_pending_text();
        break;
      default: return;
    }
    switch (record.type) {
      case biff::kLabelSst:
        need(record, kCellHeader + 4, "LABELSST");
        put(position(record), shared_string(read_u32(record.data, kCellHeader), position(record)));
        break;
      case biff::kLabel:
        need(record, kCellHeader, "LABEL");
        put(position(record), CellText{continued_string(record, kCellHeader, "LABEL")});
        break;
      case biff::kNumber:
        need(record, kCellHeader + 8, "NUMBER");
        put(position(record), finite(read_f64(record.data, kCellHeader), position(record)));
        break;
      case biff::kRk:
        need(record, kCellHeader + 4, "RK");
        put(position(record), rk_value(read_u32(record.data, kCellHeader), position(record)));
        break;
      case biff::kMulRk: multiple_rk(record); break;
      case biff::kBoolErr: boolean_or_error(record); break;
      case biff::kFormula: formula(record); break;
      default: break;
    }
  }

  void multiple_rk(const BiffRecord& record) {
    // Row, first column, six bytes per cell, last column.
    need(record, 6, "MULRK");
    const std::size_t cells = (record.data.size() - 6) / 6;
    const std::uint16_t row = read_u16(record.data, 0);
    const std::uint16_t first = read_u16(record.data, 2);
    const std::uint16_t last = read_u16(record.data, record.data.size() - 2);
    if ((record.data.size() - 6) % 6 != 0 || last < first || std::size_t{last} - first + 1 != cells)
      throw WorkbookError(fmt::format("truncated MULRK record at offset {}", record.offset));
    for (std::size_t i = 0; i < cells; ++i) {
      const CellPosition at{row, first + i};
      put(at, rk_value(read_u32(record.data, 4 + 6 * i + 2), at));
    }
  }

  void boolean_or_error(const BiffRecord& record) {
    need(record, kCellHeader + 2, "BOOLERR");
    const CellPosition at = position(record);
    const auto value = static_cast<std::uint8_t>(record.data[kCellHeader]);
    if (record.data[kCellHeader + 1] != 0) {
      put(at, error_cell(value, at));
      return;
    }
    if (value > 1) throw WorkbookError(fmt::format("cell {} holds no boolean", cell_name(at.row, at.column)));
    put(at, value == 1);
  }

  void formula(const BiffRecord& record) {
    need(record, kCellHeader + 8, "FORMULA");
    const CellPosition at = position(record);
    const std::string_view result = record.data.substr(kCellHeader, 8);
    const std::string_view tokens = formula_tokens(record);
    if (read_u16(result, 6) != 0xFFFF) {
      // A number for a formula whose result is text stands for a text that
      // was never stored.
      if (const auto text = text_formula(tokens)) {
        keep_text_formula(at, *text);
        return;
      }
      put(at, finite(read_f64(result, 0), at));
      return;
    }
    // Not a number: the first byte says what the cached result is.
    switch (static_cast<std::uint8_t>(result[0])) {
      case 0:
        pending_text_ = at;
        pending_tokens_ = tokens;
        return;
      case 1: put(at, static_cast<std::uint8_t>(result[2]) != 0); return;
      case 2: put(at, error_cell(static_cast<std::uint8_t>(result[2]), at)); return;
      case 3: return;  // an empty result
      default:
        throw WorkbookError(fmt::format("the formula in cell {} has the unknown result kind {}",
                                        cell_name(at.row, at.column), static_cast<unsigned>(static_cast<std::uint8_t>(result[0]))));
    }
  }

  static std::string_view formula_tokens(const BiffRecord& record) {
    if (record.data.size() < kFormulaTokens) return {};
    const std::size_t length = read_u16(record.data, kFormulaTokenLength);
    return record.data.substr(kFormulaTokens, std::min(length, record.data.size() - kFormulaTokens));
  }

  // The text formula before this record got no STRING record after it.
  void settle_pending_text() {
    if (pending_text_)
      if (const auto text = text_formula(pending_tokens_)) keep_text_formula(*pending_text_, *text);
    pending_text_.reset();
    pending_tokens_ = {};
  }

  // Kept whatever their row, since a kept one may name them; counted, as
  // each costs memory however short its record.
  void keep_text_formula(CellPosition at, const TextFormula& formula) {
    if (!formulas_kept_.add()) throw WorkbookError(fmt::format("the sheet holds {}", formulas_kept_.over_text()));
    text_formulas_.emplace_back(at, formula);
  }

  // Text formulas without their text, worked out once every cell is read;
  // one whose tokens name a cell not known stays empty.
  void work_out_text_formulas() {
    for (std::size_t i = 0; i < text_formulas_.size(); ++i)
      formula_at_.emplace(std::pair{text_formulas_[i].first.row, text_formulas_[i].first.column}, i);
    for (std::size_t i = 0; i < text_formulas_.size(); ++i) {
      std::set<std::size_t> open;
      if (auto value = text_formula_value(i, open, 0)) put(text_formulas_[i].first, std::move(*value));
    }
  }

  std::optional<CellValue> text_formula_value(std::size_t index, std::set<std::size_t>& open, int depth) {
    // Formulas that name one another many times over are worked out anew
    // each time: the steps are counted, so that they cannot take hours.
    if (!steps_.add())
      throw WorkbookError(fmt::format("working out the workbook's text formulas takes {}", steps_.over_text()));
    if (depth > kDeepestTextFormula || !open.insert(index).second) return std::nullopt;
    auto value = work_out(text_formulas_[index].second, [&](CellPosition at) -> std::optional<CellValue> {
      // The first text formula at a cell is the one it holds.
      if (const auto found = formula_at_.find(std::pair{at.row, at.column}); found != formula_at_.end())
        return text_formula_value(found->second, open, depth + 1);
      return known_cell(at);
    });
    open.erase(index);
    return value;
  }

  // A cell read by now: empty when none was; none beyond the rows kept.
  std::optional<CellValue> known_cell(CellPosition at) const {
    const auto& range = cells_.range();
    if (range && at.row >= range->first_row + kept_rows_) return std::nullopt;
    CellValue value;
    for (const auto& run : cells_.row_cells(at.row))
      if (at.column >= run.column && at.column < run.column + run.count) value = run.value;
    return value;
  }

  BiffReader reader_;
  const XlsGlobals& globals_;
  std::uint64_t kept_rows_;
  SheetCells cells_;
  std::optional<CellPosition> pending_text_;  // a formula whose text follows in a STRING record
  std::string_view pending_tokens_;           // and its tokens
  std::vector<std::pair<CellPosition, TextFormula>> text_formulas_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> formula_at_;  // (row, column) → text formula
  KeptCount formulas_kept_{kMostKeptCells, "text formulas"};
  KeptCount& steps_;
};

}  // namespace

SheetCells read_xls_sheet(std::string_view stream, const XlsGlobals& globals, const XlsSheetEntry& sheet,
                          std::uint64_t kept_rows, std::shared_ptr<KeptCount> kept_cells, KeptCount& formula_steps) {
  if (sheet.offset >= stream.size())
    throw WorkbookError(fmt::format("its records would begin at offset {}, past the stream's end", sheet.offset));
  return SheetRecords(stream, globals, sheet, kept_rows, std::move(kept_cells), formula_steps).read();
}

}  // namespace zelt::documents
