/*
 * Works out in advance what a merge would change, and writes nothing. After checking that both
 * documents hold the same file, it pairs their sections and runs four queries over what points at
 * the dropped ones. Each row found raises one of two counters, depending on whether its section
 * has a partner. Sections that lose something are gathered along the way, and their titles end the
 * report.
 */
#include "ai/consolidation/document_merge_plan.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "core/db/column_reads.h"
#include "ai/consolidation/document_sections.h"
#include "core/error.h"

namespace zelt::ai {

namespace {

// Gives 0 when either document is missing, belongs to another organisation or has no hash, so all
// these cases end in the same refusal.
constexpr std::string_view kSameFile =
    "SELECT count(*) FROM kb_documents a JOIN kb_documents b ON a.file_hash = b.file_hash AND a.file_hash IS NOT "
    "NULL WHERE a.id = ?1 AND b.id = ?2 AND a.org_id = ?3 AND b.org_id = ?3";
constexpr std::string_view kCaseRefs =
    "SELECT il.entity_id FROM investigation_links il JOIN kb_nodes n ON n.id = il.entity_id WHERE il.entity_type = "
    "'kb_node' AND n.document_id = ?1";
// Each comparison gives 1 or 0, so the row counts when exactly one end lies in the dropped
// document. A link between two of its own sections gives 1 != 1 and is left out.
constexpr std::string_view kCrossLinks =
    "SELECT l.source_node_id, l.target_node_id FROM kb_links l JOIN kb_nodes s ON s.id = l.source_node_id JOIN "
    "kb_nodes t ON t.id = l.target_node_id WHERE (s.document_id = ?1) != (t.document_id = ?1)";
constexpr std::string_view kReviews =
    "SELECT r.node_id FROM kb_reviews r JOIN kb_nodes n ON n.id = r.node_id WHERE n.document_id = ?1";
constexpr std::string_view kTeaching =
    "SELECT t.node_id FROM teaching_events t JOIN kb_nodes n ON n.id = t.node_id WHERE n.document_id = ?1";
constexpr std::string_view kIdExists = "SELECT EXISTS(SELECT 1 FROM kb_documents WHERE id = ?1 COLLATE NOCASE)";

// Calls `row` with each row's node ids; a row whose values cannot be read as
// texts is skipped, a failing statement fails the plan.
template <class F>
void for_each_readable(db::Connection& conn, std::string_view sql, std::string_view drop, int columns, F&& row) {
  auto rows = conn.prepare_cached(sql);
  rows.bind(1, db::Value(drop));
  while (rows.step()) {
    std::vector<std::string> ids;
    // Only the reading of the texts is covered; an error thrown by the callback still reaches the
    // caller.
    try {
      for (int i = 0; i < columns; ++i) ids.push_back(rows.required_text(i));
    } catch (const AppError&) {
      continue;
    }
    row(ids);
  }
}

// An id that is not in the map counts the same as a section for which no partner was found.
bool has_partner(const SectionMatches& matches, const std::string& id) {
  const auto found = matches.find(id);
  return found != matches.end() && found->second.has_value();
}

}  // namespace

Json MergeReport::to_json() const {
  Json out = Json::object();
  out["keep"] = keep;
  out["drop"] = drop;
  out["nodes_removed"] = nodes_removed;
  out["nodes_matched"] = nodes_matched;
  out["case_refs_repointed"] = case_refs_repointed;
  out["case_refs_dropped"] = case_refs_dropped;
  out["links_repointed"] = links_repointed;
  out["links_dropped"] = links_dropped;
  out["reviews_repointed"] = reviews_repointed;
  out["reviews_dropped"] = reviews_dropped;
  out["teaching_repointed"] = teaching_repointed;
  out["teaching_cleared"] = teaching_cleared;
  // Starts as an array so that an empty list is written as [] and not as null.
  Json titles = Json::array();
  for (const auto& title : unmatched) titles.push_back(title);
  out["unmatched"] = std::move(titles);
  return out;
}

MergeReport plan_document_merge(db::Connection& conn, std::string_view org_id, std::string_view keep,
                                std::string_view drop) {
  // The query below would join a document to itself and accept it, and the merge would then delete
  // the very copy to be kept.
  if (keep == drop) throw AppError::other("Pick two different documents");
  {
    auto same = conn.prepare_cached(kSameFile);
    same.bind_all({db::Value(keep), db::Value(drop), db::Value(org_id)});
    if (!same.step() || db::required_integer(same, 0) == 0)
      throw AppError::other("Those two documents are not the same file");
  }
  const auto keep_sections = load_document_sections(conn, keep);
  const auto drop_sections = load_document_sections(conn, drop);
  const SectionMatches matches = match_sections(drop_sections, keep_sections);

  MergeReport report;
  report.keep = std::string(keep);
  report.drop = std::string(drop);
  report.nodes_removed = static_cast<std::int64_t>(drop_sections.size());
  report.nodes_matched =
      std::count_if(matches.begin(), matches.end(), [](const auto& entry) { return entry.second.has_value(); });

  std::set<std::string> drop_ids;
  for (const auto& section : drop_sections) drop_ids.insert(section.id);
  // A set, so a section that loses three references and a link is still listed once.
  std::set<std::string> losing;

  for_each_readable(conn, kCaseRefs, drop, 1, [&](const std::vector<std::string>& ids) {
    if (has_partner(matches, ids[0])) {
      ++report.case_refs_repointed;
    } else {
      ++report.case_refs_dropped;
      losing.insert(ids[0]);
    }
  });
  for_each_readable(conn, kCrossLinks, drop, 2, [&](const std::vector<std::string>& ids) {
    // The query returns links with one end in the dropped document, so if the source is not one of
    // its sections, the target is.
    const std::string& end = drop_ids.count(ids[0]) ? ids[0] : ids[1];
    if (has_partner(matches, end)) {
      ++report.links_repointed;
    } else {
      ++report.links_dropped;
      losing.insert(end);
    }
  });
  for_each_readable(conn, kReviews, drop, 1, [&](const std::vector<std::string>& ids) {
    if (has_partner(matches, ids[0])) {
      ++report.reviews_repointed;
    } else {
      ++report.reviews_dropped;
      losing.insert(ids[0]);
    }
  });
  // Sections without a partner are not added to the losing ones here: the events themselves stay
  // and just give up their node.
  for_each_readable(conn, kTeaching, drop, 1, [&](const std::vector<std::string>& ids) {
    if (has_partner(matches, ids[0]))
      ++report.teaching_repointed;
    else
      ++report.teaching_cleared;
  });

  for (const auto& section : drop_sections)
    if (losing.count(section.id)) report.unmatched.push_back(section.title);
  // Sorted before the cut, so of 25 titles the first 20 in byte order remain, whatever order the
  // database gave. Two sections with the same title appear twice.
  std::sort(report.unmatched.begin(), report.unmatched.end());
  if (report.unmatched.size() > kMergeReportUnmatchedLimit) report.unmatched.resize(kMergeReportUnmatchedLimit);
  return report;
}

// Compares without regard to ASCII case, unlike the other lookups by id here.
bool document_id_exists(db::Connection& conn, std::string_view id) {
  auto row = conn.prepare_cached(kIdExists);
  row.bind(1, db::Value(id));
  return row.step() && db::required_integer(row, 0) != 0;
}

}  // namespace zelt::ai
