#pragma once
// Decoded stream data read under a byte budget, so that a small compressed
// stream cannot make us hold gigabytes (a page's content, a form, a font's
// character map).
#include <cstddef>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

namespace zelt::documents {

// What one page's text extraction may decode in all.
inline constexpr std::size_t kPageContentBudget = std::size_t{64} << 20;

// The stream's data with its filters undone, taken from `budget`. None of it
// when the data would exceed what is left (`budget` then goes to 0, so the rest
// of the page reads nothing) or when the filters cannot be undone.
bool read_stream_capped(QPDFObjectHandle stream, std::string& out, std::size_t& budget);

}  // namespace zelt::documents
