#pragma once
// Which markup of an Office part a text reader leaves out, so that no text is
// read twice or read when it was taken away: of an mc:AlternateContent every
// branch but one (the first choice whose namespaces the reader understands,
// else the fallback), and the elements a reader names (a tracked deletion or
// the old place of a moved text, say) with all that is inside them.
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "documents/units/kept_count.h"
#include "documents/xml/xml_events.h"

namespace zelt::documents {

class SkippedMarkup {
 public:
  // `left_out`: local names of elements whose whole content is left out.
  explicit SkippedMarkup(std::initializer_list<std::string_view> left_out = {});

  // Call at every start element first: true when this element is left out
  // (with all inside it), so the reader ignores it.
  bool start(std::string_view local_name, const XmlAttributes& attributes);
  // Call at every end element first: true when it ends left-out markup.
  bool end(std::string_view local_name);
  // Inside left-out markup: text events are to be ignored.
  bool skipping() const { return skip_depth_ > 0; }
  // What the namespace prefixes declared so far hold, for the reader's
  // handler to count with what it keeps, and their count once past its cap.
  std::uint64_t kept_bytes() const { return namespace_bytes_; }
  const KeptCount* passed_count() const { return declarations_.passed() ? &declarations_ : nullptr; }

 private:
  bool understood(std::string_view requires_prefixes) const;

  std::vector<std::string_view> left_out_;
  // Namespace declarations seen so far, prefix to name.
  std::map<std::string, std::string, std::less<>> namespaces_;
  std::uint64_t namespace_bytes_ = 0;
  KeptCount declarations_{kMostRelationships, "namespace prefixes"};
  // One entry per open AlternateContent: whether a branch of it was taken.
  std::vector<bool> branch_taken_;
  int skip_depth_ = 0;
};

}  // namespace zelt::documents
