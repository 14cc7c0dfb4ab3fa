/*
 * Scores each section of one copy against all sections of the other and keeps the best one that
 * reaches the threshold. Titles give the base score and pages shift it.
 */
#include "ai/consolidation/document_sections.h"

#include <set>

#include "core/db/column_reads.h"
#include "ai/consolidation/title_tokens.h"

namespace zelt::ai {

namespace {

constexpr std::string_view kSections =
    "SELECT id, title, source_page_start, source_page_end FROM kb_nodes WHERE document_id = ?1";

constexpr double kPagesOverlap = 0.3;
constexpr double kPagesApart = 0.2;

// Shared tokens over all distinct ones: {pump, seal} and {pump, valve} share 1 of 3, about 0.33.
double jaccard(const std::set<std::string>& a, const std::set<std::string>& b) {
  std::size_t shared = 0;
  for (const auto& token : a) shared += b.count(token);
  const std::size_t all = a.size() + b.size() - shared;
  if (all == 0) return 0.0;
  return static_cast<double>(shared) / static_cast<double>(all);
}

}  // namespace

double section_match_score(const DocumentSection& drop, const DocumentSection& keep) {
  double score = jaccard(title_tokens(drop.title), title_tokens(keep.title));
  if (drop.page_start && drop.page_end && keep.page_start && keep.page_end) {
    // Pages 3 to 5 and 5 to 8 share page 5 and are not apart. A title score of 0.33 then becomes
    // 0.63, a match; apart it would be 0.13, no match. Overlap alone gives 0.3, which is not
    // enough.
    const bool apart = *drop.page_start > *keep.page_end || *keep.page_start > *drop.page_end;
    if (apart)
      score -= kPagesApart;
    else
      score += kPagesOverlap;
  }
  return score;
}

std::optional<std::string> best_section_match(const DocumentSection& drop, const std::vector<DocumentSection>& keep) {
  if (keep.empty()) return std::nullopt;
  // Starts from a real section because scores can be negative.
  const DocumentSection* best = &keep.front();
  double best_score = section_match_score(drop, keep.front());
  for (std::size_t i = 1; i < keep.size(); ++i) {
    const double score = section_match_score(drop, keep[i]);
    if (score > best_score) {
      best = &keep[i];
      best_score = score;
    }
  }
  if (best_score >= kSectionMatchThreshold) return best->id;
  return std::nullopt;
}

std::vector<DocumentSection> load_document_sections(db::Connection& conn, std::string_view document_id) {
  auto rows = conn.prepare_cached(kSections);
  rows.bind(1, db::Value(document_id));
  std::vector<DocumentSection> sections;
  while (rows.step())
    sections.push_back(
        DocumentSection{rows.required_text(0), rows.required_text(1), db::nullable_integer(rows, 2), db::nullable_integer(rows, 3)});
  return sections;
}

SectionMatches match_sections(const std::vector<DocumentSection>& drop, const std::vector<DocumentSection>& keep) {
  SectionMatches matches;
  // Each section is matched on its own, so two may get the same partner.
  for (const auto& section : drop) matches[section.id] = best_section_match(section, keep);
  return matches;
}

}  // namespace zelt::ai
