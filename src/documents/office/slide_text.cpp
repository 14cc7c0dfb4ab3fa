/*
 * Reads a slide or notes part with two streaming handlers, one for text and chart ids, the other
 * for picture ids, each in a pass of its own. The text handler offers every start and end to the
 * skip filter first, which keeps the filter's depth in step. Paragraphs, breaks, rows and cells
 * then set the separators, and character data counts only inside "t". The strict reader wraps the
 * lenient one and turns its failures into AppErrors.
 */
#include "documents/office/slide_text.h"


#include <fmt/format.h>

#include "core/error.h"
#include "documents/office/distinct_names.h"
#include "documents/office/skipped_markup.h"
#include "documents/units/kept_count.h"
#include "documents/xml/xml_events.h"

namespace zelt::documents {

namespace {

class SlideTextHandler : public XmlHandler {
 public:
  void on_start(std::string_view name, const XmlAttributes& attributes) override {
    if (skipped_.start(name, attributes)) return;
    // Each starts a line or a field of the text, also when it holds none.
    if ((name == "p" || name == "tr" || name == "tc") && !lines_.add()) return;
    if (name == "p") {
      line_break();
    } else if (name == "br") {
      line_break();
    } else if (name == "t") {
      taking_ = true;
    } else if (name == "tr") {
      // Only a row outside any cell starts a line; the rows of a table nested in a cell stay part
      // of that cell's field.
      if (cell_depth_ == 0) {
        cells_in_row_ = 0;
        if (!text_.empty()) text_ += '\n';
      }
    } else if (name == "tc") {
      // The depth is tested before it rises, so only an outermost cell starts a field. Cells "A",
      // empty and "B" give "A", two tabs and "B", so the columns keep their places.
      if (cell_depth_++ == 0) {
        if (cells_in_row_++ > 0) text_ += '\t';
        cell_start_ = text_.size();
        // A blank still owed from the cell before is dropped, or it would open this one.
        blank_due_ = false;
      }
    } else if (name == "chart") {
      // A chart without an id cannot be looked up, so it uses up none of the cap.
      if (const auto id = attributes.find("id"); id && charts_.add()) {
        chart_ids_.emplace_back(*id);
        chart_id_bytes_ += id->size();
      }
    }
  }
  void on_end(std::string_view name) override {
    if (skipped_.end(name)) return;
    if (name == "t") taking_ = false;
    if (name == "tc" && cell_depth_ > 0) --cell_depth_;
  }
  void on_text(std::string_view text) override {
    if (!taking_ || skipped_.skipping()) return;
    if (blank_due_ && !text.empty()) text_ += ' ';
    blank_due_ = false;
    text_.append(text);
  }
  std::uint64_t kept_bytes() const override { return text_.size() + chart_id_bytes_ + skipped_.kept_bytes(); }
  // Null while no cap is passed; when several are, the first in this order is reported.
  const KeptCount* passed_count() const override {
    if (lines_.passed()) return &lines_;
    if (const auto* namespaces = skipped_.passed_count()) return namespaces;
    return charts_.passed() ? &charts_ : nullptr;
  }
  // Moves the text out, so it is for use once, after the parse has ended.
  std::string take() { return std::move(text_); }
  std::vector<std::string> take_chart_ids() { return std::move(chart_ids_); }

 private:
  // Outside tables a new line once there is text; inside a cell, one blank
  // before the cell's next text, so that the row stays one line.
  void line_break() {
    if (cell_depth_ > 0) {
      // With cell_start_ 5, the first paragraph finds size 5 and owes nothing; after "Ab" the size
      // is 7 and the next paragraph owes a blank. It is written only when text follows, so empty
      // paragraphs at the end of a cell leave none.
      if (text_.size() > cell_start_) blank_due_ = true;
    } else if (!text_.empty()) {
      text_ += '\n';
    }
  }

  SkippedMarkup skipped_;
  std::string text_;
  bool taking_ = false;
  int cell_depth_ = 0;
  std::size_t cells_in_row_ = 0;
  std::size_t cell_start_ = 0;
  bool blank_due_ = false;
  std::vector<std::string> chart_ids_;
  std::uint64_t chart_id_bytes_ = 0;
  KeptCount lines_{kMostParagraphs, "paragraphs, table rows and cells"};
  KeptCount charts_{kMostRelationships, "charts"};
};

class PictureIdHandler : public XmlHandler {
 public:
  void on_start(std::string_view name, const XmlAttributes& attributes) override {
    if (name != "blip") return;
    for (const auto id : attributes.find_all("embed")) {
      // A repeated id is passed over before counting, so a picture shown ten times takes one place
      // under the cap.
      if (ids_.contains(id) || !count_.add()) continue;
      ids_.add(id);
      // Kept twice: in order and for the look-up.
      kept_ += 2 * id.size();
    }
  }
  std::uint64_t kept_bytes() const override { return kept_; }
  bool takes_text() const override { return false; }
  const KeptCount* passed_count() const override { return count_.passed() ? &count_ : nullptr; }
  std::vector<std::string> take() { return ids_.take(); }

 private:
  DistinctNames ids_;
  std::uint64_t kept_ = 0;
  KeptCount count_{kMostRelationships, "pictures"};
};

}  // namespace

SlidePartText read_slide_part(DocumentZip& zip, std::string_view part_name) {
  SlideTextHandler handler;
  XmlEventReader reader(handler);
  // The read drives the parser and fills the handler, so error, text and chart ids can be taken
  // only after it. A failed read returns without them, leaving the text empty.
  SlidePartText out{zip.read_xml_text(part_name, reader), {}, {}, {}};
  if (!out.read.ok()) return out;
  out.xml_error = reader.error();
  out.text = handler.take();
  out.chart_ids = handler.take_chart_ids();
  return out;
}

SlidePartText read_slide_xml(DocumentZip& zip, std::string_view part_name) {
  SlidePartText part = read_slide_part(zip, part_name);
  if (part.read.status == ZipEntryRead::Status::Missing)
    throw AppError::other(fmt::format("Missing {}: {}", part_name, part.read.error));
  if (!part.read.ok()) throw AppError::io(part.read.error);
  // Set only when the read itself succeeded. The text before the error is given up here, while
  // read_slide_part hands it on.
  if (!part.xml_error.empty())
    throw AppError::other(fmt::format("XML parse error in {}: {}", part_name, part.xml_error));
  return part;
}

std::vector<std::string> slide_picture_ids(DocumentZip& zip, std::string_view part_name) {
  PictureIdHandler handler;
  XmlEventReader reader(handler);
  if (!zip.read_xml_text(part_name, reader).ok()) return {};
  return handler.take();
}

}  // namespace zelt::documents
