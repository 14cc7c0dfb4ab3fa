#include "documents/office/skipped_markup.h"

#include <algorithm>
#include <array>

namespace zelt::documents {

namespace {

// The extensions whose markup holds its text in the same runs and paragraphs
// a reader reads elsewhere: Word's shapes, groups and canvases, its 2010 and
// 2012 markup, and DrawingML's and PowerPoint's 2010 additions (equations on
// slides). A choice that needs any other (an emoji as a symbol, a newer chart)
// gives way to its fallback, which holds the same content as plain text or a
// picture.
constexpr std::array<std::string_view, 8> kUnderstoodNamespaces = {
    "http://schemas.microsoft.com/office/word/2010/wordprocessingShape",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas",
    "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing",
    "http://schemas.microsoft.com/office/word/2010/wordml",
    "http://schemas.microsoft.com/office/word/2012/wordml",
    "http://schemas.microsoft.com/office/drawing/2010/main",
    "http://schemas.microsoft.com/office/powerpoint/2010/main",
};

}  // namespace

SkippedMarkup::SkippedMarkup(std::initializer_list<std::string_view> left_out) : left_out_(left_out) {}

bool SkippedMarkup::start(std::string_view name, const XmlAttributes& attributes) {
  if (skip_depth_ > 0) {
    ++skip_depth_;
    return true;
  }
  attributes.each([&](std::string_view attribute, std::string_view value) {
    if (!attribute.starts_with("xmlns:")) return;
    const std::string_view prefix = attribute.substr(6);
    // A prefix declared again (on each drawing, say) takes its new name; only
    // a new prefix is one more kept.
    if (const auto found = namespaces_.find(prefix); found != namespaces_.end()) {
      namespace_bytes_ = namespace_bytes_ - found->second.size() + value.size();
      found->second = value;
    } else if (declarations_.add()) {
      namespace_bytes_ += prefix.size() + value.size();
      namespaces_.emplace(prefix, value);
    }
  });
  bool leave_out = std::find(left_out_.begin(), left_out_.end(), name) != left_out_.end();
  if (name == "AlternateContent") {
    branch_taken_.push_back(false);
  } else if (!branch_taken_.empty() && (name == "Choice" || name == "Fallback")) {
    const bool take = !branch_taken_.back() && (name == "Fallback" || understood(attributes.find("Requires").value_or("")));
    if (take) branch_taken_.back() = true;
    leave_out = !take;
  }
  if (leave_out) skip_depth_ = 1;
  return leave_out;
}

bool SkippedMarkup::end(std::string_view name) {
  if (skip_depth_ > 0) {
    --skip_depth_;
    return true;
  }
  if (name == "AlternateContent" && !branch_taken_.empty()) branch_taken_.pop_back();
  return false;
}

bool SkippedMarkup::understood(std::string_view prefixes) const {
  bool any = false;
  while (!prefixes.empty()) {
    const auto blank = prefixes.find(' ');
    const std::string_view prefix = prefixes.substr(0, blank);
    prefixes = blank == std::string_view::npos ? std::string_view() : prefixes.substr(blank + 1);
    if (prefix.empty()) continue;
    const auto declared = namespaces_.find(prefix);
    if (declared == namespaces_.end()) return false;
    if (std::find(kUnderstoodNamespaces.begin(), kUnderstoodNamespaces.end(), declared->second) ==
        kUnderstoodNamespaces.end())
      return false;
    any = true;
  }
  return any;
}

}  // namespace zelt::documents
