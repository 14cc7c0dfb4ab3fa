/*
 * Sets the upper limit on one reading: a count equal to kMostPdfPages passes, one more throws with
 * both numbers in the message.
 */
#include "documents/pdf/pages_at_once.h"

#include <fmt/format.h>

#include "core/error.h"
#include "documents/units/kept_count.h"

namespace zelt::documents {

void check_pages_at_once(std::uint64_t pages) {
  if (pages <= kMostPdfPages) return;
  throw AppError::other(fmt::format("Failed to load PDF: {} pages at once are more than the {} read in one call",
                                    grouped_count(pages), grouped_count(kMostPdfPages)));
}

}  // namespace zelt::documents
