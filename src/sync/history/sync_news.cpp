/*
 * Sums up what recent syncs brought in by reading their stored reports back out of sync_log.
 * collect_sync_news first gathers the report texts, then feeds each through take_report into one
 * shared SyncNews, so the row limit and the counts per name run across all the reports. As the
 * newest report comes first, rows of older reports are the ones lost at the limit.
 */
#include "sync/history/sync_news.h"

#include <limits>

#include "sync/history/change_row_reading.h"

namespace zelt::sync {

namespace {

// The json_type test comes before LIMIT takes effect, so reports without an import row list do not
// use up any of the 1000 places.
constexpr std::string_view kNewsSql =
    "SELECT report_json FROM sync_log WHERE (space_id = ?1 OR (space_id IS NULL AND NOT EXISTS "
    "(SELECT 1 FROM organizations o_ WHERE o_.id = ?1 AND o_.kind = 'team'))) AND kind = 'sync' "
    "AND created_at > ?2 AND json_valid(report_json) AND json_type(report_json, '$.report.import.rows') = 'array' "
    "ORDER BY created_at DESC LIMIT 1000";

const Json* object_member(const Json& value, const char* name) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(name);
  return it != value.end() && it->is_object() ? &*it : nullptr;
}

// Tests the room left before adding, so the sum itself cannot overflow: with a at 10 below the
// maximum and b = 20, a is greater than max - 20 and the maximum is returned.
Count saturating_add(Count a, Count b) {
  return a > std::numeric_limits<Count>::max() - b ? std::numeric_limits<Count>::max() : a + b;
}

// New knowledge is told per row only where the report has no per-name counts.
bool worth_telling(const ChangeRow& row, bool report_counts_knowledge) {
  if (!row.by) return false;
  if (row.table == "kb_documents" || row.table == "investigations") return true;
  return row.table == "kb_nodes" && row.kind == "A" && !report_counts_knowledge;
}

void take_report(const Json& report, SyncNews& news) {
  const Json* run = object_member(report, "report");
  const Json* import = run ? object_member(*run, "import") : nullptr;
  if (!import) return;
  const bool counts_knowledge = import->contains("knowledge_by");

  if (auto rows = import->find("rows"); rows != import->end() && rows->is_array()) {
    for (const auto& element : *rows) {
      auto row = read_change_row(element);
      // At the limit rows are skipped, but the loop's end still leads on to the counts below.
      if (!row || !worth_telling(*row, counts_knowledge) || news.rows.size() >= kNewsRows) continue;
      news.rows.push_back(std::move(*row));
    }
  }
  if (auto counts = import->find("knowledge_by"); counts != import->end() && counts->is_object()) {
    for (auto it = counts->begin(); it != counts->end(); ++it) {
      // The lookup creates a new name with 0, so a name whose count is not an unsigned integer
      // still appears in the news.
      Count& total = news.knowledge_by[it.key()];
      if (is_unsigned_integer(*it)) total = saturating_add(total, it->get<Count>());
    }
  }
}

}  // namespace

SyncNews collect_sync_news(db::Connection& conn, std::string_view space_id, std::string_view since) {
  std::vector<std::string> reports;
  conn.for_each(kNewsSql, {db::Value(space_id), db::Value(since)},
                [&](db::Statement& row) { reports.push_back(row.required_text(0)); });

  SyncNews news;
  for (const auto& text : reports) {
    Json report;
    try {
      report = Json::parse(text);
    } catch (const Json::exception&) {
      continue;
    }
    take_report(report, news);
  }
  return news;
}

Json sync_news_json(const SyncNews& news) {
  Json rows = Json::array();
  for (const auto& row : news.rows) rows.push_back(change_row_json(row));
  Json counts = Json::object();
  for (const auto& [name, count] : news.knowledge_by) counts[name] = count;
  Json out = Json::object();
  out["rows"] = std::move(rows);
  out["knowledge_by"] = std::move(counts);
  return out;
}

}  // namespace zelt::sync
