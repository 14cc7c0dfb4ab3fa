#pragma once
// A page's text read from its content streams with the object model: what the
// text operators show, a line break for each line move, a blank for a wide
// gap, and the text of the forms the page draws. Hostile files are bounded:
// forms are entered at most 16 deep and never while already open, and a page
// whose decoded content passes 64 MiB gives no text.
#include <string>

#include <qpdf/QPDFPageObjectHelper.hh>

namespace zelt::documents {

inline constexpr int kDeepestForm = 16;

// The page's text, untrimmed; empty when the content cannot be read or parsed.
std::string extract_page_text(QPDFPageObjectHelper page);

}  // namespace zelt::documents
