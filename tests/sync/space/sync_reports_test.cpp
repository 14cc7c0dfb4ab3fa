/*
 * Checks how the sync reports are written as JSON. Each report is filled by hand and rendered in
 * two member orders, the declared one and the alphabetical one, and the text form follows the
 * declared order. The expected strings are compared exactly, so renaming, moving or adding a
 * member shows up here. Optional members have their own rules, which the import tests cover with
 * an empty report and a filled one.
 */
#include <gtest/gtest.h>

#include "sync/space/sync_reports.h"

namespace zelt::sync {
namespace {

// The names come in iteration order and are not sorted here, because that order is what the
// callers check.
std::vector<std::string> member_names(const Json& object) {
  std::vector<std::string> names;
  for (auto it = object.begin(); it != object.end(); ++it) names.push_back(it.key());
  return names;
}

TEST(SyncReportsTest, ExportReportInBothOrders) {
  ExportReport r;
  r.records = 2;
  // Given with kb_nodes first but written with kb_documents first in both forms: the tables are
  // ordered by name even where the report's members keep their declared order. The missing files
  // below keep the order given.
  r.per_table = {{"kb_nodes", 1}, {"kb_documents", 1}};
  r.bytes = 1234;
  r.missing_files = {"documents/m.pdf", "attachments/s-1/a-1"};
  r.exported_at = "2026-03-01T09:05:07.123Z";
  r.duration_ms = 17;

  const std::vector<std::string> declared = {
      "records",         "per_table",         "tombstones",    "documents",    "figures",
      "attachments",     "workspace_files",   "workspace_removed", "stale_removed", "slots_pruned",
      "moves",           "bytes",             "missing_files", "exported_at",  "duration_ms"};
  auto decl = export_report_declared_json(r);
  EXPECT_EQ(member_names(decl), declared);

  auto sorted = export_report_to_json(r);
  auto names = member_names(sorted);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // Sorted names alone would not reveal a dropped member, so the count is compared with the
  // declared list.
  EXPECT_EQ(names.size(), declared.size());
  EXPECT_EQ(dump_compact(sorted["per_table"]), R"({"kb_documents":1,"kb_nodes":1})");
  EXPECT_EQ(dump_compact(sorted["missing_files"]), R"(["documents/m.pdf","attachments/s-1/a-1"])");
  EXPECT_TRUE(sorted["bytes"].is_number_unsigned());

  EXPECT_EQ(export_report_to_text(r).substr(0, 46), R"({"records":2,"per_table":{"kb_documents":1,"kb)");
}

TEST(SyncReportsTest, ImportThatChangedNothing) {
  ImportReport r;
  r.bundle = {2, "0.3.4", "org-1", "m-1", "Lab Mac", "2026-03-01T09:05:07.123Z"};
  auto j = import_report_to_json(r);
  // An empty knowledge_by is left out altogether, whereas the other empty maps are written as "{}"
  // and empty lists as "[]".
  EXPECT_FALSE(j.contains("knowledge_by"));
  EXPECT_EQ(j["changed"], false);
  for (const char* empty : {"per_table", "orphans_dropped", "matched_by_key", "dropped_columns"})
    EXPECT_EQ(dump_compact(j[empty]), "{}") << empty;
  EXPECT_EQ(dump_compact(j["rows"]), "[]");
  EXPECT_EQ(dump_compact(j["warnings"]), "[]");
  // Only top-level numbers are visited, so the bundle's format of 2 does not disturb the check for
  // zeros.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it->is_number()) {
      EXPECT_EQ(*it, 0) << it.key();
    }
  EXPECT_EQ(dump_compact(j["bundle"]),
            R"({"app_version":"0.3.4","exported_at":"2026-03-01T09:05:07.123Z","format":2,)"
            R"("machine_id":"m-1","machine_name":"Lab Mac","org_id":"org-1"})");

  auto names = member_names(import_report_declared_json(r));
  EXPECT_EQ(names.front(), "bundle");
  EXPECT_EQ(names[7], "per_table");
  EXPECT_EQ(names.back(), "duration_ms");
  EXPECT_EQ(names.size(), 34u);  // knowledge_by left out
  EXPECT_EQ(import_report_to_text(r).substr(0, 23), R"({"bundle":{"format":2,")");
}

TEST(SyncReportsTest, ImportCountsAndChangeRows) {
  ImportReport r;
  // Four different counts, so that two swapped fields would show. They stand for inserted,
  // updated, unchanged and kept_local in that order, and the alphabetical form therefore reads 1,
  // 4, 3, 2.
  r.per_table["kb_nodes"] = {1, 2, 3, 4};
  r.knowledge_by["Lab Mac"] = 3;
  ChangeRow unknown{"added", "knowledge", "kb_nodes", "n-1", "Pump seal", "knowledge", "new"};
  // Copied before the machine and person are filled in, so the first row keeps them unset.
  ChangeRow known = unknown;
  known.machine = "m-2";
  known.by = "Eli";
  known.findings_added = 2;
  known.findings_by = {{"Eli", 2}};
  r.rows = {unknown, known};

  auto declared = import_report_declared_json(r);
  EXPECT_EQ(dump_compact(declared["per_table"]),
            R"({"kb_nodes":{"inserted":1,"updated":2,"unchanged":3,"kept_local":4}})");
  // An unset machine is written as null, but unset by, findings_added and findings_by are left
  // out.
  EXPECT_EQ(dump_compact(declared["rows"][0]),
            R"({"kind":"added","group":"knowledge","table":"kb_nodes","id":"n-1","title":"Pump seal",)"
            R"("noun":"knowledge","detail":"new","machine":null})");
  auto second = dump_compact(declared["rows"][1]);
  const std::string tail = R"("detail":"new","machine":"m-2","by":"Eli","findings_added":2,"findings_by":{"Eli":2}})";
  // Only the end of the text is compared, since the members before "detail" equal those of the
  // first row.
  EXPECT_EQ(second.substr(second.size() - tail.size()), tail);

  auto sorted = import_report_to_json(r);
  EXPECT_EQ(dump_compact(sorted["per_table"]),
            R"({"kb_nodes":{"inserted":1,"kept_local":4,"unchanged":3,"updated":2}})");
  EXPECT_EQ(dump_compact(sorted["knowledge_by"]), R"({"Lab Mac":3})");
  EXPECT_EQ(dump_compact(sorted["rows"][0]),
            R"({"detail":"new","group":"knowledge","id":"n-1","kind":"added","machine":null,)"
            R"("noun":"knowledge","table":"kb_nodes","title":"Pump seal"})");
}

}  // namespace
}  // namespace zelt::sync
