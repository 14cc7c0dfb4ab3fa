/*
 * Collects the words of a chart part from XML events and lays them out as lines. Start and end
 * events move a small state: which title is open, and whether a series' name or its categories are
 * being read. Text gathers in one piece until its element closes, then goes where that state
 * points. The names of open elements are stacked so that a parent can be checked. For a slide,
 * chart ids are resolved through its relationships, each part is read once, and the result is
 * joined to the slide's own text.
 */
#include "documents/office/chart_text.h"

#include <map>

#include "documents/office/distinct_names.h"
#include "documents/office/skipped_markup.h"
#include "documents/units/kept_count.h"
#include "documents/xml/xml_events.h"

namespace zelt::documents {

namespace {

bool is_axis(std::string_view name) { return name == "catAx" || name == "valAx" || name == "dateAx" || name == "serAx"; }

class ChartTextHandler : public XmlHandler {
 public:
  void on_start(std::string_view name, const XmlAttributes& attributes) override {
    if (skipped_.start(name, attributes)) return;
    if (name == "title") {
      // The direct parent decides: under an axis element it is that axis's title, anywhere else
      // the chart's.
      title_ = open_.empty() || !is_axis(open_.back()) ? &chart_title_ : &axis_title_;
      // Taken before this element is pushed, so it equals the stack's size after the matching pop
      // in on_end.
      title_depth_ = open_.size();
    } else if (title_ && name == "p") {
      // Only a paragraph after some text starts a new line, so leading empty paragraphs add none.
      if (!title_->empty()) *title_ += '\n';
    } else if (name == "ser") {
      in_series_ = true;
    } else if (in_series_ && where_ == Where::None && !open_.empty() && open_.back() == "ser") {
      // The series' own name and categories, not those of its data labels.
      if (name == "tx") {
        where_ = Where::SeriesName;
        value_.clear();
      } else if (name == "cat") {
        where_ = Where::Category;
      }
    }
    // Set anew by each start that is not skipped, so an element opening inside a t or v makes the
    // outer piece be dropped.
    taking_ = name == "t" || name == "v";
    piece_.clear();
    open_.emplace_back(name);
  }

  void on_end(std::string_view name) override {
    if (skipped_.end(name)) return;
    // Popped first, so the checks below see the parent of the closing element at the back.
    if (!open_.empty()) open_.pop_back();
    if ((name == "t" || name == "v") && taking_) take_piece(name);
    taking_ = false;
    if (name == "title" && title_ && open_.size() == title_depth_) {
      if (title_ == &axis_title_ && !axis_title_.empty() && pieces_.add()) {
        kept_pieces_ += axis_title_.size();
        axis_titles_.push_back(std::move(axis_title_));
      }
      // Also needed after the move above, which leaves the string's content unspecified; the next
      // axis title must start empty.
      axis_title_.clear();
      title_ = nullptr;
    } else if (name == "tx" && where_ == Where::SeriesName && !open_.empty() && open_.back() == "ser") {
      if (!value_.empty() && pieces_.add()) {
        kept_pieces_ += value_.size();
        series_.push_back(std::move(value_));
      }
      value_.clear();
      where_ = Where::None;
    } else if (name == "cat" && where_ == Where::Category && !open_.empty() && open_.back() == "ser") {
      where_ = Where::None;
    } else if (name == "ser") {
      in_series_ = false;
    }
  }

  void on_text(std::string_view text) override {
    if (taking_ && !skipped_.skipping()) piece_.append(text);
  }

  std::uint64_t kept_bytes() const override {
    std::uint64_t kept = chart_title_.size() + axis_title_.size() + value_.size() + piece_.size();
    return kept + kept_pieces_ + skipped_.kept_bytes();
  }
  const KeptCount* passed_count() const override {
    if (const auto* namespaces = skipped_.passed_count()) return namespaces;
    return pieces_.passed() ? &pieces_ : nullptr;
  }

  // Series "Sales" and "Costs" with categories "Q1" and "Q2" give "Sales\tCosts\nQ1\tQ2\n". It
  // empties the categories, so it is meant to be called once, after reading.
  std::string take() {
    std::string out;
    const auto line = [&](const std::vector<std::string>& cells) {
      for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? "\t" : "") + cells[i];
      if (!cells.empty()) out += '\n';
    };
    if (!chart_title_.empty()) out += chart_title_ + "\n";
    line(series_);
    line(categories_.take());
    for (const auto& title : axis_titles_) out += title + "\n";
    return out;
  }

 private:
  enum class Where { None, SeriesName, Category };

  // An open title takes the piece before anything else does. Three series that each list Q1 to Q4
  // add four categories, as repeats are dropped before they are counted.
  void take_piece(std::string_view name) {
    if (title_) {
      *title_ += piece_;
    } else if (where_ == Where::SeriesName && name == "v") {
      value_ += piece_;
    } else if (where_ == Where::Category && name == "v" && !piece_.empty() && !categories_.contains(piece_) &&
               pieces_.add()) {
      categories_.add(piece_);
      // Kept twice: in order and for the look-up.
      kept_pieces_ += 2 * piece_.size();
    }
  }

  // A newer chart's additions repeat what the chart says already.
  SkippedMarkup skipped_{"extLst"};
  std::vector<std::string> open_;
  std::string* title_ = nullptr;
  std::size_t title_depth_ = 0;
  std::string chart_title_;
  std::string axis_title_;
  std::vector<std::string> axis_titles_;
  bool in_series_ = false;
  Where where_ = Where::None;
  std::string value_;
  std::vector<std::string> series_;
  DistinctNames categories_;
  // The series, categories and axis titles kept, and the bytes they hold.
  KeptCount pieces_{kMostRelationships, "series, categories and axis titles in one chart"};
  std::uint64_t kept_pieces_ = 0;
  bool taking_ = false;
  std::string piece_;
};

}  // namespace

std::string read_chart_text(DocumentZip& zip, std::string_view chart_part) {
  ChartTextHandler handler;
  XmlEventReader reader(handler);
  if (!zip.read_xml_text(chart_part, reader).ok()) return {};
  return handler.take();
}

std::string slide_charts_text(DocumentZip& zip, const PartRelationships& slide_relationships,
                              const std::vector<std::string>& chart_ids) {
  // The first chart relationship with an id names its part.
  std::map<std::string_view, std::string_view> charts;
  for (const auto& r : slide_relationships.relationships)
    if (r.type.ends_with("/chart")) charts.emplace(r.id, r.part_name);
  std::string out;
  DistinctNames read;
  for (const auto& id : chart_ids) {
    const auto found = charts.find(id);
    // Unknown ids are passed over, and two ids that lead to the same part give its text once.
    if (found == charts.end() || !read.add(found->second)) continue;
    out += read_chart_text(zip, found->second);
  }
  return out;
}

// "A" with the charts text "Q1\tQ2\n" becomes "A\nQ1\tQ2". The early return also keeps size() - 1
// from wrapping round on an empty text.
void append_charts_text(std::string& slide_text, const std::string& charts_text) {
  if (charts_text.empty()) return;
  if (!slide_text.empty()) slide_text += '\n';
  // Without the last line's end, as a slide's own text ends.
  slide_text.append(charts_text, 0, charts_text.size() - 1);
}

}  // namespace zelt::documents
