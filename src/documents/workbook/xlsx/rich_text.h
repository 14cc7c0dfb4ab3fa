#pragma once
// The text of a shared string or an inline string: its <t> runs joined, the
// phonetic guides (<rPh>) left out, since they are no part of what the cell
// shows. Fed the XML events of the string item's inside.
#include <string>
#include <string_view>

namespace zelt::documents {

class RichTextCollector {
 public:
  void on_start(std::string_view name) {
    if (name == "rPh") ++phonetic_depth_;
    if (name == "t" && phonetic_depth_ == 0) taking_ = true;
  }
  void on_end(std::string_view name) {
    if (name == "t") taking_ = false;
    if (name == "rPh" && phonetic_depth_ > 0) --phonetic_depth_;
  }
  void on_text(std::string_view text) {
    if (taking_) text_.append(text);
  }
  std::size_t size() const { return text_.size(); }
  std::string take() {
    taking_ = false;
    phonetic_depth_ = 0;
    return std::move(text_);
  }

 private:
  std::string text_;
  bool taking_ = false;
  int phonetic_depth_ = 0;
};

}  // namespace zelt::documents
