#pragma once
// Pairing the sections of two copies of one document: each section of the copy
// that goes finds the section of the kept copy that covers the same ground, by
// the words of their titles and the pages they span.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"

namespace zelt::ai {

// One knowledge node of a document, whatever its type or status.
struct DocumentSection {
  std::string id;
  std::string title;
  std::optional<std::int64_t> page_start;
  std::optional<std::int64_t> page_end;
};

// The lowest score that makes two sections partners.
inline constexpr double kSectionMatchThreshold = 0.4;

// The Jaccard index of the title tokens (0 when both sets are empty), moved by
// the page rule when all four bounds are known: +0.3 when the ranges overlap or
// touch, −0.2 when they do not.
double section_match_score(const DocumentSection& drop, const DocumentSection& keep);

// The id of the best-scoring keep section, the earlier one on ties, when its
// score reaches the threshold.
std::optional<std::string> best_section_match(const DocumentSection& drop, const std::vector<DocumentSection>& keep);

// The document's sections in the order the database yields them. AppError Database.
std::vector<DocumentSection> load_document_sections(db::Connection& conn, std::string_view document_id);

// Each drop section's id with its partner's id, or none.
using SectionMatches = std::map<std::string, std::optional<std::string>>;

SectionMatches match_sections(const std::vector<DocumentSection>& drop, const std::vector<DocumentSection>& keep);

}  // namespace zelt::ai
