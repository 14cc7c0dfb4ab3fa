#include "documents/office/word_text.h"

#include "documents/office/skipped_markup.h"
#include "documents/units/kept_count.h"
#include "documents/xml/xml_events.h"

namespace zelt::documents {

namespace {

bool is_line_blank(char c) { return c == ' ' || c == '\t'; }

class WordTextHandler : public XmlHandler {
 public:
  explicit WordTextHandler(WordPartKind kind) : kind_(kind) {}

  void on_start(std::string_view name, const XmlAttributes& attributes) override {
    if (skipped_.start(name, attributes)) return;
    // Each starts a line or a field of the text, also when it holds none.
    if ((name == "p" || name == "tr" || name == "tc") && !lines_.add()) return;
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
    } else if (name == "p") {
      // A paragraph inside a paragraph is a text box's: it stands on its own line.
      if (paragraph_depth_++ > 0 && !text_.empty() && text_.back() != '\n') break_or_blank("\n", false);
    } else if (name == "headerReference" || name == "footerReference") {
      if (const auto id = attributes.find("id"); id && margin_references_.add()) {
        (name == "headerReference" ? header_ids_ : footer_ids_).emplace_back(*id);
        margin_id_bytes_ += id->size();
      }
    } else if (kind_ == WordPartKind::Notes && (name == "footnote" || name == "endnote")) {
      note_start_ = text_.size();
    }
  }

  void on_end(std::string_view name) override {
    if (skipped_.end(name)) return;
    if (name == "t") {
      // A text element counts once it is whole: one cut by an XML error
      // (an entity bomb, say) leaves nothing of itself.
      if (taking_) put(piece_);
      taking_ = false;
      piece_.clear();
    } else if (name == "r") {
      if (run_depth_ > 0) --run_depth_;
    } else if (name == "p") {
      if (paragraph_depth_ > 0) --paragraph_depth_;
      // The paragraph that holds a text box ends where the box's last one did.
      if (!(inner_paragraph_ended_ && !text_.empty() && text_.back() == '\n')) break_or_blank("\n", false);
      inner_paragraph_ended_ = paragraph_depth_ > 0;
    } else if (name == "tr") {
      break_or_blank("\n", false);
    } else if (name == "tc") {
      if (cell_depth_ > 0) --cell_depth_;
      if (cell_depth_ == 0) blank_due_ = false;
    } else if (kind_ == WordPartKind::Notes && (name == "footnote" || name == "endnote")) {
      end_note();
    }
  }

  void on_text(std::string_view text) override {
    if (taking_ && !skipped_.skipping()) piece_.append(text);
  }

  std::uint64_t kept_bytes() const override {
    return text_.size() + piece_.size() + margin_id_bytes_ + skipped_.kept_bytes();
  }
  const KeptCount* passed_count() const override {
    if (lines_.passed()) return &lines_;
    if (const auto* namespaces = skipped_.passed_count()) return namespaces;
    return margin_references_.passed() ? &margin_references_ : nullptr;
  }

  std::string take() { return any_text_ ? std::move(text_) : std::string(); }
  std::vector<std::string> take_header_ids() { return std::move(header_ids_); }
  std::vector<std::string> take_footer_ids() { return std::move(footer_ids_); }

 private:
  void put(std::string_view text) {
    if (text.empty()) return;
    inner_paragraph_ended_ = false;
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

  // A note begins a line of its own, without the tab that follows its
  // number; the separators a notes part begins with (a drawn line) leave
  // nothing.
  void end_note() {
    std::size_t first = note_start_;
    while (first < text_.size() && (is_line_blank(text_[first]) || text_[first] == '\n')) ++first;
    text_.erase(note_start_, first - note_start_);
    if (text_.size() > note_start_ && text_.back() != '\n') text_ += '\n';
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

  WordPartKind kind_;
  // Tracked deletions and moved-away text are gone from the page.
  SkippedMarkup skipped_{"del", "moveFrom"};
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
  int paragraph_depth_ = 0;
  bool inner_paragraph_ended_ = false;
  std::size_t note_start_ = 0;
  std::vector<std::string> header_ids_;
  std::vector<std::string> footer_ids_;
  std::uint64_t margin_id_bytes_ = 0;
  KeptCount lines_{kMostParagraphs, "paragraphs, table rows and cells"};
  KeptCount margin_references_{kMostRelationships, "header and footer references"};
};

}  // namespace

std::string word_text(std::string_view xml, WordPartKind kind) {
  WordTextHandler handler(kind);
  read_xml(xml, handler, BlankText::Keep);
  return handler.take();
}

PartWordText read_part_word_text(DocumentZip& zip, std::string_view part_name, WordPartKind kind) {
  WordTextHandler handler(kind);
  // A run of one blank between two styled words is text.
  XmlEventReader reader(handler, BlankText::Keep);
  PartWordText out{zip.read_xml_text(part_name, reader), {}, {}, {}};
  if (out.read.ok()) {
    out.text = handler.take();
    out.header_ids = handler.take_header_ids();
    out.footer_ids = handler.take_footer_ids();
  }
  return out;
}

}  // namespace zelt::documents
