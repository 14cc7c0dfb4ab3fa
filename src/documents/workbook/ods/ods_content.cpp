/*
 * Streams content.xml through an XML event handler and builds one OdsSheet for each outermost
 * table inside the spreadsheet element. A cell's attributes are captured at its start tag, its
 * paragraphs gather while it is open, and its value is worked out at its end tag. Finished cells
 * collect as runs for the current row, which goes to SheetCells with its repeat count when the row
 * ends. A WorkbookError raised inside a sheet is stored as that sheet's failure, while trouble
 * with the part as a whole is thrown to the caller.
 */
#include "documents/workbook/ods/ods_content.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "documents/workbook/cell_reference.h"
#include "documents/workbook/sheet_text.h"
#include "documents/workbook/workbook_error.h"
#include "documents/xml/xml_events.h"

namespace zelt::documents {

namespace {

constexpr std::string_view kContentPart = "content.xml";
// Half the range of the type, so that two values clamped to it can be added without wrapping.
constexpr std::uint64_t kFar = std::numeric_limits<std::uint64_t>::max() / 2;

// Positions start at 0 and move only through here, so they stay at or below kFar. A huge repeat
// count thus parks the position far past the sheet's edge, where a used cell is refused, instead
// of wrapping round to a small and valid-looking one.
std::uint64_t advance(std::uint64_t position, std::uint64_t count) { return std::min(kFar, position + std::min(kFar, count)); }

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A repeat count: a positive decimal; 1 when absent.
std::uint64_t repeat_count(const XmlAttributes& attributes, std::string_view name) {
  const auto text = attributes.find(name);
  if (!text) return 1;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  // The whole attribute must be the number: "3x" stops at the x and is refused, as are "-1", "0"
  // and a count too large for 64 bits.
  if (error != std::errc() || end != text->data() + text->size() || value == 0)
    throw WorkbookError(fmt::format("{} '{}' cannot be read", name, *text));
  return value;
}

// The text of a cell's paragraphs, with OpenDocument's white-space rule:
// runs of blanks and line ends are one space, none at a paragraph's ends;
// <text:s>, <text:tab> and <text:line-break> are kept as written.
class CellParagraphs {
 public:
  void start_paragraph() {
    // The line end goes between paragraphs, so an empty one still leaves its line: "a", "" and "b"
    // give "a\n\nb".
    if (paragraphs_ > 0) text_ += '\n';
    ++paragraphs_;
    has_content_ = pending_space_ = false;
  }
  // A blank is only noted here and written once something follows it. The note outlives the call,
  // so a run split over two pieces still becomes one space: "a " and then " b" give "a b".
  void text(std::string_view piece) {
    for (char c : piece) {
      if (is_xml_space(c)) {
        pending_space_ = true;
        continue;
      }
      flush_space();
      text_ += c;
      has_content_ = true;
    }
  }
  void kept(char c, std::uint64_t count, std::string_view cell) {
    flush_space();
    // The count comes from the document, so it is checked before anything is allocated. The inner
    // min keeps the subtraction from wrapping when the text is already longer than the cap.
    if (count > kWorkbookTextCap - std::min(kWorkbookTextCap, text_.size()))
      throw WorkbookError(fmt::format("cell {} holds more than {} MiB of text", cell, kWorkbookTextCap >> 20));
    text_.append(static_cast<std::size_t>(count), c);
    // A kept character counts as content, so a blank after it is no longer a leading one:
    // <text:s/> followed by " a" gives two spaces and the a.
    has_content_ = true;
  }
  void end_paragraph() { pending_space_ = false; }
  bool any() const { return paragraphs_ > 0; }
  std::size_t size() const { return text_.size(); }
  std::string take() { return std::move(text_); }
  void clear() {
    text_.clear();
    paragraphs_ = 0;
    has_content_ = pending_space_ = false;
  }

 private:
  void flush_space() {
    // A blank with nothing before it in its paragraph is dropped, not written.
    if (pending_space_ && has_content_) text_ += ' ';
    pending_space_ = false;
  }
  std::string text_;
  std::size_t paragraphs_ = 0;
  bool has_content_ = false;
  bool pending_space_ = false;
};

class ContentHandler : public XmlHandler {
 public:
  ContentHandler(bool with_cells, std::uint64_t kept_rows, std::shared_ptr<KeptCount> kept_cells)
      : with_cells_(with_cells), kept_rows_(kept_rows), kept_cells_(std::move(kept_cells)) {}

  std::vector<OdsSheet> sheets;
  bool found_spreadsheet = false;

  void on_start(std::string_view name, const XmlAttributes& attributes) override {
    if (name == "spreadsheet") {
      found_spreadsheet = in_spreadsheet_ = true;
      return;
    }
    if (!in_spreadsheet_) return;
    if (name == "table") {
      if (++table_depth_ == 1) {
        // Past the cap the reading stops (passed_count()); the sheet is not kept.
        if (!tables_.add()) return;
        // kept_bytes() looks only at the last sheet, so the bytes of the one before must be added
        // to the total before a new sheet takes its place.
        if (!sheets.empty()) done_bytes_ += sheets.back().cells.kept_text_bytes();
        sheets.push_back(
            OdsSheet{std::string(attributes.find("name").value_or("")), SheetCells(kept_rows_, kept_cells_), {}});
        done_bytes_ += sheets.back().name.size();
        row_ = 0;
        // A sheet that failed in the middle of a cell leaves these set, since its later events are
        // skipped; the next sheet must not start inside that cell.
        in_cell_ = in_paragraph_ = false;
      }
      return;
    }
    // Tables inside a cell's content are no sheets.
    if (table_depth_ != 1 || !with_cells_ || sheets.back().failure) return;
    guarded([&] { start(name, attributes); });
  }

  void on_end(std::string_view name) override {
    if (name == "spreadsheet") {
      in_spreadsheet_ = false;
      return;
    }
    if (!in_spreadsheet_ || table_depth_ == 0) return;
    if (name == "table") {
      --table_depth_;
      return;
    }
    if (table_depth_ != 1 || !with_cells_ || sheets.back().failure) return;
    guarded([&] { end(name); });
  }

  void on_text(std::string_view text) override {
    // Text inside an annotation is a note on the cell and no part of its value.
    if (in_paragraph_ && annotation_depth_ == 0) paragraphs_.text(text);
  }

  // The text held at this moment: finished sheets, the current sheet's kept cells, the row being
  // gathered and the open cell. Each piece of text moves from one term to the next as its cell,
  // row and sheet end.
  std::uint64_t kept_bytes() const override {
    const std::uint64_t sheet = sheets.empty() ? 0 : sheets.back().cells.kept_text_bytes();
    const auto held = [](const std::optional<std::string>& value) { return value ? value->size() : 0; };
    return done_bytes_ + sheet + row_bytes_ + paragraphs_.size() + held(value_) + held(boolean_) + held(string_) +
           held(date_) + held(time_);
  }
  const KeptCount* passed_count() const override { return tables_.passed() ? &tables_ : nullptr; }

 private:
  // Turns a WorkbookError into the current sheet's failure. From then on on_start() and on_end()
  // skip the rest of that sheet, so whatever state the interrupted step left behind is not used.
  // Other exceptions pass through.
  template <class F>
  void guarded(F&& f) {
    try {
      f();
    } catch (const WorkbookError& e) {
      sheets.back().failure = e.what();
    }
  }

  std::string here() const { return cell_name(row_, column_); }

  // The order of the branches matters: annotations are handled before paragraphs, so that a
  // paragraph inside a note does not start one in the cell.
  void start(std::string_view name, const XmlAttributes& attributes) {
    if (name == "table-row") {
      row_repeat_ = repeat_count(attributes, "number-rows-repeated");
      column_ = 0;
      row_cells_.clear();
      row_bytes_ = 0;
    } else if (name == "table-cell" || name == "covered-table-cell") {
      start_cell(attributes);
    } else if (!in_cell_) {
      return;
    } else if (name == "annotation") {
      ++annotation_depth_;
    } else if (annotation_depth_ > 0) {
      return;
    } else if (name == "p") {
      in_paragraph_ = true;
      paragraphs_.start_paragraph();
    } else if (!in_paragraph_) {
      return;
    } else if (name == "s") {
      paragraphs_.kept(' ', repeat_count(attributes, "c"), here());
    } else if (name == "tab") {
      paragraphs_.kept('\t', 1, here());
    } else if (name == "line-break") {
      paragraphs_.kept('\n', 1, here());
    }
  }

  void end(std::string_view name) {
    if (name == "table-row") {
      // row_ is still the first row of the run here and moves on only afterwards: with row_ 2 and
      // a repeat of 3 the cells stand for rows 2 to 4, and the next row is 5.
      sheets.back().cells.add_rows(row_, row_repeat_, std::move(row_cells_));
      row_cells_.clear();
      row_bytes_ = 0;
      row_ = advance(row_, row_repeat_);
    } else if (!in_cell_) {
      return;
    } else if (name == "table-cell" || name == "covered-table-cell") {
      in_cell_ = false;
      // Must come before column_ moves on, because the error messages name the cell by here().
      CellValue value = cell_value();
      row_bytes_ += cell_text_bytes(value);
      if (!is_empty(value)) {
        // Checked as each cell comes, not at the row's end, so that a row of
        // millions of cells is refused at the first past the sheet's edge.
        SheetCells::check_within_sheet(row_, row_repeat_, column_, column_repeat_);
        row_cells_.push_back(CellRun{column_, column_repeat_, std::move(value)});
      }
      // Empty cells move the position too: one repeated 3 times at column 1 puts the next cell at
      // column 4.
      column_ = advance(column_, column_repeat_);
    } else if (name == "annotation") {
      if (annotation_depth_ > 0) --annotation_depth_;
    } else if (name == "p" && annotation_depth_ == 0) {
      in_paragraph_ = false;
      paragraphs_.end_paragraph();
    }
  }

  // Sets every per-cell field afresh, so that nothing of the cell before carries over. The
  // attributes are copied because the value is only worked out at the end tag.
  void start_cell(const XmlAttributes& attributes) {
    in_cell_ = true;
    in_paragraph_ = false;
    annotation_depth_ = 0;
    paragraphs_.clear();
    column_repeat_ = repeat_count(attributes, "number-columns-repeated");
    // office:value-type comes first; LibreOffice adds its own calcext one,
    // which alone marks an error cell.
    const auto types = attributes.find_all("value-type");
    type_ = types.empty() ? std::string() : std::string(types.front());
    error_ = std::find(types.begin(), types.end(), "error") != types.end();
    value_ = attribute(attributes, "value");
    boolean_ = attribute(attributes, "boolean-value");
    string_ = attribute(attributes, "string-value");
    date_ = attribute(attributes, "date-value");
    time_ = attribute(attributes, "time-value");
    formula_ = attributes.find("formula").has_value();
  }

  // A formula whose result was never worked out (no value of its type, or an
  // empty one) shows nothing, as a spreadsheet program shows it until it
  // calculates.
  bool result_missing() const {
    if (!formula_) return false;
    const auto blank = [](const std::optional<std::string>& value) { return !value || value->empty(); };
    if (type_ == "float" || type_ == "percentage" || type_ == "currency") return blank(value_);
    if (type_ == "boolean") return blank(boolean_);
    if (type_ == "date") return blank(date_);
    if (type_ == "time") return blank(time_);
    // A string formula with an empty result is left to cell_value(), which can also look at the
    // paragraphs.
    return false;
  }

  static std::optional<std::string> attribute(const XmlAttributes& attributes, std::string_view name) {
    const auto found = attributes.find(name);
    return found ? std::optional<std::string>(*found) : std::nullopt;
  }

  std::string required(const std::optional<std::string>& value, std::string_view attribute_name) const {
    if (!value) throw WorkbookError(fmt::format("cell {} of type {} has no {}", here(), type_, attribute_name));
    return *value;
  }

  CellValue cell_value() {
    // The error mark wins over the declared type, and the shown text is what the cell keeps.
    if (error_) return CellError{paragraphs_.take()};
    // Has to precede the typed branches, where required() would throw for the absent value and
    // fail the whole sheet.
    if (result_missing()) return {};
    if (type_.empty()) {
      std::string text = paragraphs_.take();
      if (text.empty()) return {};
      return CellText{std::move(text)};
    }
    if (type_ == "float" || type_ == "percentage" || type_ == "currency") {
      const std::string text = required(value_, "office:value");
      double number = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
      // The whole attribute must be a finite number: "1,5" stops at the comma, and "inf" or "nan"
      // would parse but are refused by isfinite().
      if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number))
        throw WorkbookError(fmt::format("cell {} holds no number: '{}'", here(), text));
      return number;
    }
    if (type_ == "boolean") {
      const std::string flag = required(boolean_, "office:boolean-value");
      if (flag == "true" || flag == "1") return true;
      if (flag == "false" || flag == "0") return false;
      throw WorkbookError(fmt::format("cell {} holds no boolean: '{}'", here(), flag));
    }
    if (type_ == "string") {
      // The attribute wins over the paragraphs whenever it is present, even when it is empty.
      std::string text = string_ ? *string_ : paragraphs_.take();
      if (formula_ && text.empty()) return {};
      return CellText{std::move(text)};
    }
    // Dates and times stay the text of their attribute; they are not parsed here.
    if (type_ == "date") return CellIsoText{required(date_, "office:date-value")};
    if (type_ == "time") return CellIsoText{required(time_, "office:time-value")};
    if (type_ == "void") return {};
    throw WorkbookError(fmt::format("cell {} has the unknown value type '{}'", here(), type_));
  }

  bool with_cells_;
  std::uint64_t kept_rows_;
  std::shared_ptr<KeptCount> kept_cells_;
  KeptCount tables_{kMostSheets, "sheets"};
  bool in_spreadsheet_ = false;
  // 0 outside any table, 1 in a sheet's own table, more inside a table nested in a cell.
  int table_depth_ = 0;

  // The zero-based first row of the run being read.
  std::uint64_t row_ = 0;
  std::uint64_t row_repeat_ = 1;
  std::vector<CellRun> row_cells_;
  // The text of row_cells_, and of the sheets before the current one.
  std::uint64_t row_bytes_ = 0;
  std::uint64_t done_bytes_ = 0;
  std::uint64_t column_ = 0;
  std::uint64_t column_repeat_ = 1;

  bool in_cell_ = false;
  bool in_paragraph_ = false;
  int annotation_depth_ = 0;
  CellParagraphs paragraphs_;
  std::string type_;
  bool error_ = false;
  bool formula_ = false;
  std::optional<std::string> value_, boolean_, string_, date_, time_;
};

}  // namespace

std::vector<OdsSheet> read_ods_content(DocumentZip& zip, bool with_cells, std::uint64_t kept_rows,
                                       std::shared_ptr<KeptCount> kept_cells) {
  ContentHandler handler(with_cells, kept_rows, std::move(kept_cells));
  // Blank text has to reach the handler: the space between two spans, as in <span>a</span>
  // <span>b</span>, may be all that separates two words.
  XmlEventReader reader(handler, BlankText::Keep);
  const ZipEntryRead read = zip.read_xml(kContentPart, reader);
  if (read.status == ZipEntryRead::Status::Missing)
    throw WorkbookError(fmt::format("Missing {}: {}", kContentPart, read.error));
  if (!read.ok()) throw WorkbookError(fmt::format("{} cannot be read: {}", kContentPart, read.error));
  if (!reader.error().empty())
    throw WorkbookError(fmt::format("XML parse error in {}: {}", kContentPart, reader.error()));
  // Checked last, because a part that broke off early may not have reached its spreadsheet
  // element, and the read or parse error tells the real cause.
  if (!handler.found_spreadsheet) throw WorkbookError(fmt::format("{} holds no spreadsheet", kContentPart));
  // A member is not moved by a plain return, so without the move all sheets would be copied.
  return std::move(handler.sheets);
}

}  // namespace zelt::documents
