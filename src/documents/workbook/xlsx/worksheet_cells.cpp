/*
 * Streams one worksheet part and turns its cells into typed values. Start events set a cell's
 * position, type and flags, text events gather its content, and its end tag resolves that content
 * and adds it to the SheetCells. Rows and cells may leave out their reference, so running counters
 * supply the position. The first WorkbookError is stored and stops the parsing, and
 * read_worksheet_cells throws it again once the parser has returned.
 */
#include "documents/workbook/xlsx/worksheet_cells.h"

#include <charconv>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "documents/workbook/cell_reference.h"
#include "documents/workbook/workbook_error.h"
#include "documents/workbook/xlsx/rich_text.h"
#include "documents/xml/xml_events.h"

namespace zelt::documents {

namespace {

std::string_view trim_xml_space(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The whole trimmed text must be one value: ' 42 ' gives 42, while '42x', '+42' and empty text
// give nullopt, as does a number out of T's range.
template <class T>
std::optional<T> parse_whole(std::string_view text) {
  text = trim_xml_space(text);
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

class WorksheetHandler : public XmlHandler {
 public:
  WorksheetHandler(const SharedStringTable& shared_strings, SheetCells& cells)
      : shared_strings_(shared_strings), cells_(cells) {}

  // Must be called before parsing: the reader needs the handler to be built, and the handler needs
  // the reader to stop it.
  void attach(XmlEventReader& reader) { reader_ = &reader; }
  const std::optional<std::string>& failure() const { return failure_; }

  void on_start(std::string_view name, const XmlAttributes& attributes) override {
    guarded([&] { start(name, attributes); });
  }
  void on_end(std::string_view name) override {
    guarded([&] { end(name); });
  }
  void on_text(std::string_view text) override {
    if (!in_cell_) return;
    if (in_value_) value_.append(text);
    if (in_inline_) inline_text_.on_text(text);
  }
  // A shared string copied into many kept cells counts every time.
  std::uint64_t kept_bytes() const override {
    return cells_.kept_text_bytes() + value_.size() + inline_text_.size() + type_.size();
  }

 private:
  // Handler events run inside Expat's C callbacks, so a WorkbookError is held here instead of
  // being thrown through the parser. Later start and end events do nothing, which keeps the first
  // message.
  template <class F>
  void guarded(F&& f) {
    if (failure_) return;
    try {
      f();
    } catch (const WorkbookError& e) {
      failure_ = e.what();
      reader_->stop();
    }
  }

  void start(std::string_view name, const XmlAttributes& attributes) {
    if (name == "sheetData") {
      // Element names arrive without their prefix, and one as short as c could occur elsewhere in
      // the part, so rows and cells count inside sheetData alone.
      in_sheet_data_ = true;
    } else if (!in_sheet_data_) {
      return;
    } else if (name == "row") {
      start_row(attributes);
    } else if (name == "c") {
      start_cell(attributes);
    } else if (!in_cell_) {
      return;
    } else if (name == "v") {
      in_value_ = true;
      has_value_ = true;
    } else if (name == "f") {
      // Its presence is all that matters here; with no flag set for it, on_text drops the
      // formula's own text.
      has_formula_ = true;
    } else if (name == "is") {
      in_inline_ = true;
      has_inline_ = true;
    } else if (in_inline_) {
      inline_text_.on_start(name);
    }
  }

  void end(std::string_view name) {
    if (name == "sheetData") {
      in_sheet_data_ = false;
    } else if (!in_cell_) {
      return;
    } else if (name == "c") {
      in_cell_ = false;
      cells_.add(position_.row, position_.column, cell_value());
    } else if (name == "v") {
      in_value_ = false;
    } else if (name == "is") {
      in_inline_ = false;
    } else if (in_inline_) {
      inline_text_.on_end(name);
    }
  }

  void start_row(const XmlAttributes& attributes) {
    row_ = next_row_;
    if (const auto number = attributes.find("r")) {
      const auto parsed = parse_whole<std::uint64_t>(*number);
      if (!parsed || *parsed == 0) throw WorkbookError(fmt::format("row number '{}' cannot be read", *number));
      // Rows are zero-based here: number 5 gives row_ 4 and next_row_ 5, so a following row
      // without a number becomes sheet row 6.
      row_ = *parsed - 1;
    }
    next_row_ = row_ + 1;
    next_column_ = 0;
  }

  void start_cell(const XmlAttributes& attributes) {
    if (const auto reference = attributes.find("r")) {
      const auto parsed = parse_cell_reference(*reference);
      if (!parsed) throw WorkbookError(fmt::format("cell reference '{}' cannot be read", *reference));
      if (!within_sheet(parsed->row, parsed->column))
        throw WorkbookError(fmt::format("cell reference {} lies beyond {}", *reference, kLastCellName));
      // The cell's own reference wins over the row element: B7 inside row 5 is stored in row 7.
      position_ = *parsed;
    } else {
      // A cell without a reference follows the one before it in its row.
      position_ = CellPosition{row_, next_column_};
      if (!within_sheet(position_.row, position_.column))
        throw WorkbookError(
            fmt::format("cell {} lies beyond {}", cell_name(position_.row, position_.column), kLastCellName));
    }
    // After C5, which is column 2, a cell without a reference in row 5 gets column 3 and so
    // becomes D5.
    next_column_ = position_.column + 1;
    type_ = std::string(attributes.find("t").value_or("n"));
    in_cell_ = true;
    // The has_ flags tell an absent element from an empty one: an empty v sets has_value_ and
    // leaves value_ empty.
    in_value_ = in_inline_ = has_value_ = has_inline_ = has_formula_ = false;
    value_.clear();
    inline_text_.take();
  }

  std::string here() const { return cell_name(position_.row, position_.column); }

  // Runs at the cell's end tag, when value and flags are complete. Missing content is settled
  // before the type is judged, so a cell without a value is empty even if its type is unknown.
  CellValue cell_value() {
    if (type_ == "inlineStr") {
      if (has_inline_) return CellText{inline_text_.take()};
      if (has_value_) return CellText{value_};
      return {};
    }
    if (!has_value_) return {};
    // A formula whose result was never worked out (a workbook library
    // writes "<f>C2/1024</f><v></v>") shows nothing, as a spreadsheet
    // program shows it until it calculates.
    if (has_formula_ && (type_ == "str" ? value_.empty() : trim_xml_space(value_).empty())) return {};
    if (type_ == "n") {
      // from_chars also reads 'inf' and 'nan', which the isfinite test refuses. An empty v without
      // a formula fails here too.
      const auto number = parse_whole<double>(value_);
      if (!number || !std::isfinite(*number)) throw WorkbookError(fmt::format("cell {} holds no number: '{}'", here(), value_));
      return *number;
    }
    if (type_ == "s") {
      const auto index = parse_whole<std::uint64_t>(value_);
      if (!index) throw WorkbookError(fmt::format("cell {} holds no shared string index: '{}'", here(), value_));
      // Compared as 64 bits before the cast to size_t, so a large index cannot wrap into range; a
      // table of 3 strings accepts 0 to 2.
      if (*index >= shared_strings_.size())
        throw WorkbookError(fmt::format("cell {} names shared string {}, past the table of {} strings", here(), *index,
                                        shared_strings_.size()));
      return CellText{std::string(shared_strings_.at(static_cast<std::size_t>(*index)))};
    }
    if (type_ == "str") return CellText{value_};
    if (type_ == "b") {
      const std::string_view flag = trim_xml_space(value_);
      if (flag == "1" || flag == "true") return true;
      if (flag == "0" || flag == "false") return false;
      throw WorkbookError(fmt::format("cell {} holds no boolean: '{}'", here(), value_));
    }
    if (type_ == "e") return CellError{value_};
    if (type_ == "d") return CellIsoText{value_};
    throw WorkbookError(fmt::format("cell {} has the unknown type '{}'", here(), type_));
  }

  const SharedStringTable& shared_strings_;
  SheetCells& cells_;
  XmlEventReader* reader_ = nullptr;
  std::optional<std::string> failure_;

  bool in_sheet_data_ = false;
  std::uint64_t row_ = 0;
  std::uint64_t next_row_ = 0;
  std::uint64_t next_column_ = 0;

  bool in_cell_ = false;
  CellPosition position_;
  std::string type_;
  bool in_value_ = false;
  bool has_value_ = false;
  bool has_formula_ = false;
  std::string value_;
  bool in_inline_ = false;
  bool has_inline_ = false;
  RichTextCollector inline_text_;
};

}  // namespace

SheetCells read_worksheet_cells(DocumentZip& zip, std::string_view part, const SharedStringTable& shared_strings,
                                std::uint64_t kept_rows, std::shared_ptr<KeptCount> kept_cells) {
  SheetCells cells(kept_rows, std::move(kept_cells));
  WorksheetHandler handler(shared_strings, cells);
  // Blank text is kept so that a formula result of one space stays text; dropped, it would leave
  // value_ empty and the cell would count as not calculated.
  XmlEventReader reader(handler, BlankText::Keep);
  handler.attach(reader);
  const ZipEntryRead read = zip.read_xml(part, reader);
  // Looked at first: the handler's stop also ends the read early, and its own message tells which
  // row or cell failed.
  if (handler.failure()) throw WorkbookError(*handler.failure());
  if (read.status == ZipEntryRead::Status::Missing) throw WorkbookError(fmt::format("its part {} is missing", part));
  if (!read.ok()) throw WorkbookError(fmt::format("{} cannot be read: {}", part, read.error));
  if (!reader.error().empty()) throw WorkbookError(fmt::format("XML parse error in {}: {}", part, reader.error()));
  return cells;
}

}  // namespace zelt::documents
