#pragma once
// A page's text read from its content streams with the object model: what the
// text operators show, each glyph placed where the text matrix and its width
// put it, joined into words and lines by where they stand (page_words.h),
// and the text of the forms the page draws. Hostile files are bounded:
// forms are entered at most 16 deep and never while already open, and a page
// whose decoded content passes 64 MiB gives no text.
#include <string>

#include <qpdf/QPDFPageObjectHelper.hh>

namespace zelt::documents {

inline constexpr int kDeepestForm = 16;

// The page's text, untrimmed; empty when the content cannot be read or parsed.
std::string extract_page_text(QPDFPageObjectHelper page);

}  // namespace zelt::documents
