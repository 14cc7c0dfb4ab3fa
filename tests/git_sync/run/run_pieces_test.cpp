// The pieces of the git sync run that need no repository: the checks of the
// tree's own description, the waiting marker, the report's two JSON forms
// and the started-over record.
#include <gtest/gtest.h>

#include <fstream>

#include "core/error.h"
#include "core/files.h"
#include "git_sync/git_config.h"
#include "git_sync/run/record_started_over.h"
#include "git_sync/run/repository_description.h"
#include "git_sync/run/run_export.h"
#include "git_sync/run/sync_mode.h"
#include "git_sync/run/sync_run_report.h"
#include "git_sync/run/waiting_marker.h"
#include "git_sync/remote/https_fixture.h"
#include "support/test_core.h"

namespace zelt::git_sync {
namespace {

using zelt::testing::TempDir;
using zelt::testing::TestCore;

// Two distinct team ids: a tree naming kOtherTeam while kTeam is expected has to be refused as
// another team's.
constexpr const char* kTeam = "5f0c2a9e-1b7d-4c3e-9a11-0d2e3f4a5b6c";
constexpr const char* kOtherTeam = "7a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

// Builds a manifest.json text in which only the format number and org_id vary. The org is pasted
// in unescaped, so it must hold no quote or backslash.
std::string manifest(int format, const std::string& org) {
  return R"({"format": )" + std::to_string(format) + R"(, "app_version": "0.3.4", "org_id": ")" + org +
         R"(", "machine": {"id": "m-a", "name": "A", "created_at": "2026-01-01T00:00:00.000Z"},)" +
         R"( "exported_at": "2026-03-01T09:00:00.000Z", "counts": {}})";
}

// The space.json counterpart. Its format number is separate from the manifest's, so a case can
// pair manifest format 2 with space format 2 and see only the latter refused.
std::string space_file(int format, const std::string& id) {
  return R"({"format": )" + std::to_string(format) + R"(, "space_id": ")" + id +
         R"(", "name": "Etch", "created_by": "", "created_at": "2026-01-01T00:00:00.000Z"})";
}

// Runs the check on a fresh directory and returns its error text, "" when the tree is accepted. A
// nullopt text leaves that file out altogether, which is a different case from an unreadable file.
std::string check(const std::optional<std::string>& manifest_text, const std::optional<std::string>& space_text,
                  const std::string& space_id, bool is_team) {
  TempDir tree;
  // Each stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the check reads it.
  if (manifest_text) std::ofstream(tree / "manifest.json") << *manifest_text;
  if (space_text) std::ofstream(tree / "space.json") << *space_text;
  return zelt::testing::error_of([&] { check_repository_manifest(sync::SyncTree(tree.path()), space_id, is_team); });
}

// A matching id in one file is not enough. Manifest org-1 beside a space.json is refused for the
// personal space org-1, and a space.json naming kTeam is refused when its manifest says org-1.
TEST(CheckRepositoryManifestTest, AcceptsOnlyThisSpacesTreeOfAKnownFormat) {
  const std::string other = "This repository belongs to another space: ";
  struct Case {
    const char* story;
    std::optional<std::string> manifest_text;
    std::optional<std::string> space_text;
    std::string space_id;
    bool team;
    std::string error;
  };
  // The error column is the whole expected message, with "" for an accepted tree. The format
  // limits are pinned from both sides: manifest format 3 passes and 4 does not, space format 1
  // passes and 2 does not.
  const std::vector<Case> cases = {
      {"no manifest yet", std::nullopt, std::nullopt, "org-1", false, ""},
      {"a personal tree of this space, format 3", manifest(3, "org-1"), std::nullopt, "org-1", false, ""},
      {"format 4", manifest(4, "org-1"), std::nullopt, "org-1", false,
       "This repository was made by a newer Zelt (format 4). Update Zelt, then sync."},
      {"another person's space", manifest(1, "org-2"), std::nullopt, "org-1", false,
       other + "it holds another person's personal space."},
      {"a personal tree for a team", manifest(2, "org-1"), std::nullopt, kTeam, true,
       other + "it holds a personal space, not this team's."},
      {"a team tree for a personal space", manifest(2, "org-1"), space_file(1, kTeam), "org-1", false,
       other + "it holds a team space. Join that team from the space menu instead."},
      {"this team, space format 1", manifest(2, kTeam), space_file(1, kTeam), kTeam, true, ""},
      {"space format 2", manifest(2, kTeam), space_file(2, kTeam), kTeam, true,
       "This repository was made by a newer Zelt (space format 2). Update Zelt, then sync."},
      {"another team", manifest(2, kOtherTeam), space_file(1, kOtherTeam), kTeam, true,
       other + "it holds another team space."},
      {"this team's space file over a personal manifest", manifest(2, "org-1"), space_file(1, kTeam), kTeam, true,
       other + "it holds a personal space, not this team's."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(check(c.manifest_text, c.space_text, c.space_id, c.team), c.error) << c.story;

  // Only the start of the message is compared for unreadable files. A cut-off "{" fails as JSON,
  // while "[1]" is valid JSON that still counts as unreadable because it is no object.
  EXPECT_TRUE(check(std::string("{"), std::nullopt, "org-1", false).starts_with("Not a Zelt bundle: manifest.json is unreadable"));
  EXPECT_TRUE(check(manifest(2, kTeam), std::string("[1]"), kTeam, true)
                  .starts_with("The repository's space.json is unreadable: "));
}

// Seeds one live case, c-here, and one tombstone, c-gone. The ids ending in none have neither, so
// they stand for records that are still missing.
TEST(WaitingMarkerTest, AsksForAnImportWhileAHeldBackRecordCanArrive) {
  TestCore t;
  t.setup();
  db::with_database(t->database(), [](db::Connection& c) {
    c.exec_batch(
        "INSERT INTO investigations (id, org_id, title, created_by, created_at, updated_at) "
        "VALUES ('c-here', 'org-1', 'Here', 'user-1', '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z');"
        "INSERT INTO sync_tombstones (table_name, record_id, deleted_at) "
        "VALUES ('investigations', 'c-gone', '2026-01-02T00:00:00.000Z');");
  });
  // The flag is whether an import is asked for. Any text the check can't fully understand gives
  // true, so a damaged marker costs an extra import and never hides a record; false needs a
  // well-formed list in which nothing has arrived, and the empty list qualifies.
  const std::vector<std::pair<std::string, bool>> cases = {
      {R"(["case:c-here"])", true},         // arrived
      {R"(["case:c-gone"])", true},         // deleted meanwhile
      {R"(["space:org-1"])", true},         // the space is here
      {R"(["case:c-none","space:s-none"])", false},
      {R"([])", false},
      {R"({"case":"c-here"})", true},       // not an array
      {R"(["case:c-none",3])", true},       // not all texts
      {R"(not json)", true},
      {R"(["c-none"])", true},              // no colon
      {R"(["chat:c-none"])", true},         // an unknown kind
  };
  for (const auto& [text, asks] : cases) {
    EXPECT_EQ(db::with_database(t->database(), [&](db::Connection& c) { return check_waiting_marker(c, text); }), asks)
        << text;
  }
}

// The output is the same kind:id list that the waiting marker cases read. Quotes inside an entry
// must come out escaped, or the list would no longer parse.
TEST(WriteJsonStringListTest, WritesCompactJsonStrings) {
  EXPECT_EQ(write_json_string_list({}), "[]");
  EXPECT_EQ(write_json_string_list({"case:a", "space:\"b\""}), R"(["case:a","space:\"b\""])");
}

// An absent result becomes an error, while a present one is handed through with its counts, here 3
// records.
TEST(ExportResultTest, AMissingResultIsAnExportThatDidNotStart) {
  EXPECT_EQ(zelt::testing::error_of([] { export_result_or_not_started(std::nullopt); }), "Export did not start");
  sync::ExportReport report;
  report.records = 3;
  EXPECT_EQ(export_result_or_not_started(report).records, 3u);
}

// Each mode must survive the trip to its name and back.
TEST(SyncModeTest, WireNamesReadBack) {
  for (auto mode : {SyncMode::Fetch, SyncMode::Pull, SyncMode::Push, SyncMode::Sync})
    EXPECT_EQ(parse_sync_mode(sync_mode_name(mode)), mode);
  // The round trip would still pass if a name changed in both directions at once, so one name is
  // pinned literally. Parsing is case-sensitive and gives nullopt for an unknown name, not a
  // default mode.
  EXPECT_EQ(sync_mode_name(SyncMode::Push), "push");
  EXPECT_EQ(parse_sync_mode("Sync"), std::nullopt);
}

// The same report is written twice: as text in declared order, and as a Json value whose keys sort
// by name. Unset import, export and commit appear as null, but an unset host_members is left out
// entirely, as both full strings show.
TEST(SyncRunReportTest, DeclaredOrderWhenWrittenAndNameOrderAsAValue) {
  SyncRunReport report;
  report.mode = "push";
  report.started_at = "2026-03-01T09:00:00.000Z";
  report.warnings = {"w"};
  report.duration_ms = 12;
  EXPECT_EQ(write_run_report_json(report),
            R"({"mode":"push","started_at":"2026-03-01T09:00:00.000Z","fetched":false,"merged":"none",)"
            R"("conflicts_resolved":0,"import":null,"export":null,"committed":false,"commit":null,"pushed":false,)"
            R"("pull_recommended":false,"warnings":["w"],"duration_ms":12})");
  EXPECT_EQ(dump_compact(run_report_to_json(report)),
            R"({"commit":null,"committed":false,"conflicts_resolved":0,"duration_ms":12,"export":null,"fetched":false,)"
            R"("import":null,"merged":"none","mode":"push","pull_recommended":false,"pushed":false,)"
            R"("started_at":"2026-03-01T09:00:00.000Z","warnings":["w"]})");

  // Once set, host_members comes last, after duration_ms. Inside it the missing role is written as
  // null, unlike the whole object, which disappears when unset.
  report.host_members = HostMembersSummary{4, false, std::nullopt, "ada"};
  // A default export report is enough here: it turns the null into an object whose key order can
  // be looked at.
  report.export_report = sync::ExportReport{};
  const auto written = write_run_report_json(report);
  EXPECT_TRUE(written.ends_with(R"("duration_ms":12,"host_members":{"listed":4,"stale":false,"my_role":null,"my_login":"ada"}})"))
      << written;
  const Json value = run_report_to_json(report);
  EXPECT_EQ(dump_compact(value["host_members"]), R"({"listed":4,"my_login":"ada","my_role":null,"stale":false})");
  // The first key reveals the order at the nested level too: attachments when sorted by name,
  // records when declared order is kept.
  EXPECT_EQ(value["export"].begin().key(), "attachments");
  EXPECT_EQ(run_report_declared_json(report)["export"].begin().key(), "records");
}

TEST(RecordStartedOverTest, KeepsTheMachineThatStartedOver) {
  TestCore t;
  TempDir folder;
  const auto config = zelt::testing::test_git_config("https://example.invalid/a.git");
  // Reads git.json afresh on each call, so it sees what was saved and not a copy in memory. It
  // dereferences the loaded config, so it may be called only once the file exists.
  const auto reset_by = [&] { return load_git_config(folder.path())->reset_by; };

  record_started_over(*t, folder.path(), "The repository was started over from Lab Mac");
  EXPECT_FALSE(std::filesystem::exists(folder / "git.json")) << "no git.json: nothing happens";

  save_git_config(folder.path(), config);
  // A failure that isn't about starting over must leave reset_by unset, even though git.json now
  // exists.
  record_started_over(*t, folder.path(), "Could not reach the repository (timed out).");
  EXPECT_EQ(reset_by(), std::nullopt);
  // The recorded name is what follows "started over from " in the message.
  record_started_over(*t, folder.path(), "The repository was started over from Lab Mac");
  EXPECT_EQ(reset_by(), "Lab Mac");
  // With reset_by cleared again, the loaded config must equal the saved one in full, which shows
  // that the rewrite kept the other fields.
  auto kept = *load_git_config(folder.path());
  kept.reset_by.reset();
  EXPECT_EQ(kept, config) << "nothing else changes";
}

}  // namespace
}  // namespace zelt::git_sync
