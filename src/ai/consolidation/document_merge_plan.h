#pragma once
// What merging one copy of a document into another would do: which sections
// find a partner, and how many case references, links, reviews and teaching
// events move or go. Reads only; the merge itself recomputes it under the
// same guard hold.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"

namespace zelt::ai {

inline constexpr std::size_t kMergeReportUnmatchedLimit = 20;

struct MergeReport {
  std::string keep;
  std::string drop;
  std::int64_t nodes_removed = 0;
  std::int64_t nodes_matched = 0;
  std::int64_t case_refs_repointed = 0;
  std::int64_t case_refs_dropped = 0;
  std::int64_t links_repointed = 0;
  std::int64_t links_dropped = 0;
  std::int64_t reviews_repointed = 0;
  std::int64_t reviews_dropped = 0;
  std::int64_t teaching_repointed = 0;
  std::int64_t teaching_cleared = 0;
  // Titles of the drop sections without a partner that lose a case reference,
  // a link or a review; in byte order, at most kMergeReportUnmatchedLimit.
  std::vector<std::string> unmatched;
  Json to_json() const;
};

// AppError Other "Pick two different documents" (before any database access)
// or "Those two documents are not the same file"; AppError Database. Under the
// caller's guard.
MergeReport plan_document_merge(db::Connection& conn, std::string_view org_id, std::string_view keep,
                                std::string_view drop);

// Whether some document's id equals `id` ignoring ASCII case. AppError Database.
bool document_id_exists(db::Connection& conn, std::string_view id);

}  // namespace zelt::ai
