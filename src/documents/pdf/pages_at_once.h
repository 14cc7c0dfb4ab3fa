#pragma once
// How many pages one reading of a PDF takes: each is loaded and answered as
// a unit of its own, so a small file whose page tree names one page a
// million times must not take gigabytes and minutes.
#include <cstdint>

namespace zelt::documents {

// Throws AppError Other "Failed to load PDF: {} pages at once are more than
// the {} read in one call" when `pages` passes kMostPdfPages.
void check_pages_at_once(std::uint64_t pages);

}  // namespace zelt::documents
