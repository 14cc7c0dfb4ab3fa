#include "documents/office/word_text.h"

#include "documents/units/kept_count.h"
#include "documents/xml/xml_events.h"

namespace zelt::documents {

namespace {

class WordTextHandler : public XmlHandler {
 public:
  void on_start(std::string_view name, const XmlAttributes&) override {
    // Each starts a line or a field of the text, also when it holds none.
    if (name == "p" || name == "tr" || name == "tc") lines_.add();
    if (name == "t") {
      taking_ = true;
      piece_.clear();
    } else if (name == "r") {
      ++run_depth_;
    } else if (run_depth_ > 0 && (name == "tab" || name == "ptab")) {
      // Outside a run, "tab" is a tab stop of the paragraph's style.
      break_or_blank("\t");
    } else if (run_depth_ > 0 && (name == "br" || name == "cr")) {
      break_or_blank("\n");
    } else if (run_depth_ > 0 && name == "noBreakHyphen") {
      put("-");
    } else if (name == "tr") {
      if (cell_depth_ == 0) cells_in_row_ = 0;
    } else if (name == "tc") {
      start_cell();
    }
  }

  void on_end(std::string_view name) override {
    if (name == "t") {
      // A text element counts once it is whole: one cut by an XML error
      // (an entity bomb, say) leaves nothing of itself.
      if (taking_) put(piece_);
      taking_ = false;
      piece_.clear();
    } else if (name == "r") {
      if (run_depth_ > 0) --run_depth_;
    } else if (name == "p") {
      break_or_blank("\n", false);
    } else if (name == "tr") {
      break_or_blank("\n", false);
    } else if (name == "tc") {
      if (cell_depth_ > 0) --cell_depth_;
      if (cell_depth_ == 0) blank_due_ = false;
    }
  }

  void on_text(std::string_view text) override {
    if (taking_) piece_.append(text);
  }

  std::uint64_t kept_bytes() const override { return text_.size() + piece_.size(); }
  const KeptCount* passed_count() const override { return lines_.passed() ? &lines_ : nullptr; }

  std::string take() { return any_text_ ? std::move(text_) : std::string(); }

 private:
  void put(std::string_view text) {
    if (text.empty()) return;
    if (blank_due_) text_ += ' ';
    blank_due_ = false;
    text_ += text;
    any_text_ = true;
  }

  // Outside tables the break itself; inside a cell one blank before the
  // cell's next text, so that the row stays one line. Paragraph and row ends
  // are structure, not text: they make no document hold text.
  void break_or_blank(std::string_view mark, bool is_text = true) {
    if (cell_depth_ > 0) {
      if (text_.size() > cell_start_) blank_due_ = true;
      return;
    }
    text_ += mark;
    if (is_text) any_text_ = true;
  }

  void start_cell() {
    if (cell_depth_ == 0) {
      if (cells_in_row_++ > 0) text_ += '\t';
      cell_start_ = text_.size();
      blank_due_ = false;
    } else if (text_.size() > cell_start_) {
      blank_due_ = true;
    }
    ++cell_depth_;
  }

  std::string text_;
  std::string piece_;
  bool any_text_ = false;
  bool taking_ = false;
  int run_depth_ = 0;
  // Open cells (a table inside a cell opens a second), the cells begun in
  // the current row of the outermost table, and where the open cell began.
  int cell_depth_ = 0;
  std::size_t cells_in_row_ = 0;
  std::size_t cell_start_ = 0;
  bool blank_due_ = false;
  KeptCount lines_{kMostParagraphs, "paragraphs, table rows and cells"};
};

}  // namespace

std::string word_text(std::string_view xml) {
  WordTextHandler handler;
  read_xml(xml, handler, BlankText::Keep);
  return handler.take();
}

PartWordText read_part_word_text(DocumentZip& zip, std::string_view part_name) {
  WordTextHandler handler;
  // A run of one blank between two styled words is text.
  XmlEventReader reader(handler, BlankText::Keep);
  PartWordText out{zip.read_xml_text(part_name, reader), {}};
  if (out.read.ok()) out.text = handler.take();
  return out;
}

}  // namespace zelt::documents
