/*
 * Drives zeltctl through lists of command lines to check the machine's name and the round trip of
 * a space bundle. A run takes a data directory and gives back one answer per line in order, so the
 * tests read answers by index. State outlives a run in its data directory: the second run on the
 * lab directory finds the rows and the log left by the first. The bundle goes from lab to bench,
 * is changed there and comes back, with the machine names and the sync log showing each step.
 */
#include <gtest/gtest.h>

#include "core/files.h"
#include "support/test_core.h"
#include "tools/zeltctl_lines.h"

namespace zelt {
namespace {

using testing_ctl::args;
using testing_ctl::ok_value;
using testing_ctl::run_lines;
using testing_ctl::sql;

// The sign-in does not carry over between runs, so the travel test sends this line in each of its
// three; an export sent before it is refused.
const std::string kSignIn = "git_sync_set_context " + args({{"org_id", "org-1"}});

std::string rename(const std::string& name) { return "sync_set_machine_name " + args({{"name", name}}); }

std::string export_to(const std::filesystem::path& dest, const std::string& space = "org-1") {
  return "sync_export_bundle " + args({{"org_id", space}, {"dest_path", dest.string()}});
}

std::string import_from(const std::filesystem::path& source) {
  return "sync_import_bundle " + args({{"org_id", "org-1"}, {"src_path", source.string()}});
}

// Sorted by rowid, the order of insertion, so a row's index tells which transfer came first.
const std::string kLog =
    sql("SELECT kind, path, peer_machine, space_id FROM sync_log ORDER BY rowid", Json::array(), "all");

TEST(ZeltctlBundleTest, MachineNameReadAndChanged) {
  testing::TempDir dir;
  // The first name is accepted with its outer spaces trimmed, the empty one is too short, and 61
  // characters is one past the limit.
  auto answers =
      run_lines(dir / "data", {"sync_machine", rename("  Lab Mac  "), rename(""), rename(std::string(61, 'x')),
                               "sync_machine", "sync_set_machine_name " + args(Json::object())});
  ASSERT_EQ(answers.size(), 6u);
  Json first = ok_value(answers[0]);
  Json renamed = ok_value(answers[1]);
  EXPECT_EQ(renamed["name"], "Lab Mac");
  // Renaming changes the name alone; the machine's id and creation time are kept.
  EXPECT_EQ(renamed["id"], first["id"]);
  EXPECT_EQ(renamed["created_at"], first["created_at"]);
  EXPECT_EQ(answers[2], "err \"Machine name must be 1 to 60 characters\"");
  EXPECT_EQ(answers[3], "err \"Machine name must be 1 to 60 characters\"");
  // Both refused names left the stored one as it was.
  EXPECT_EQ(answers[4], "ok " + dump_compact(renamed));
  EXPECT_EQ(answers[5], "err \"invalid args `args` for command `sync_set_machine_name`: missing field `name`\"");
  EXPECT_EQ(read_file_or_throw(dir / "data/sync/machine.json"), dump_pretty(renamed));
}

TEST(ZeltctlBundleTest, ABundleTravelsToAnotherDataDirectoryAndBack) {
  testing::TempDir dir;
  const auto lab = dir / "lab";
  const auto bench = dir / "bench";
  const auto there = dir / "out/to-bench.zip";
  const auto back = dir / "out/to-lab.zip";
  // Inserts a node or, when the id exists, changes its title and updated_at only. The later time
  // given on the bench is what makes that row the newer one when it returns.
  const auto node = [](const std::string& id, const std::string& title, const std::string& at) {
    return sql(
        "INSERT INTO kb_nodes (id, org_id, node_type, title, content, created_at, updated_at) VALUES "
        "(?1, 'org-1', 'fact', ?2, '', ?3, ?3) "
        "ON CONFLICT(id) DO UPDATE SET title = excluded.title, updated_at = excluded.updated_at",
        Json::array({id, title, at}));
  };
  const std::string title = sql("SELECT title FROM kb_nodes WHERE id = 'n-1'", Json::array(), "values");

  auto a = run_lines(lab, {
                              export_to(there),  // 0: nobody signed in yet
                              kSignIn, rename("Lab Mac"), node("n-1", "Pump seal", "2026-02-01T00:00:00.000Z"),
                              node("n-2", "Valve", "2026-02-01T00:00:00.000Z"),
                              export_to(there),  // 5
                              export_to(dir / "out/other.zip", "team-of-others"), export_to(there, "  "),
                              kLog,  // 8
                          });
  ASSERT_EQ(a.size(), 9u);
  EXPECT_EQ(a[0], "err \"No one is signed in\"");
  Json exported = ok_value(a[5]);
  EXPECT_EQ(exported["per_table"]["kb_nodes"], 2);
  // Just the kb_nodes count is exact; the total is held to a lower bound of those two rows.
  EXPECT_GE(exported["records"].get<int>(), 2);
  EXPECT_EQ(a[6], "err \"This space is not one of yours.\"");
  EXPECT_EQ(a[7], "err \"No organization is signed in\"");
  // Three of the four exports were refused and left no row, so the log holds a single one. An
  // export has no peer machine, hence the null.
  EXPECT_EQ(ok_value(a[8])["rows"], Json::array({Json::array({"export", there.string(), nullptr, "org-1"})}));

  auto b = run_lines(bench, {
                                kSignIn,
                                rename("Bench 2"),
                                import_from(dir / "out/missing.zip"),
                                import_from(there),  // 3
                                title,
                                node("n-1", "Pump seal, replaced", "2026-03-01T00:00:00.000Z"),
                                export_to(back),  // 6
                                kLog,
                            });
  ASSERT_EQ(b.size(), 8u);
  // The failed import is reported with its path and, as the log at the end shows, is not logged.
  EXPECT_EQ(b[2], "err \"Not found: Bundle not found: " + (dir / "out/missing.zip").string() + "\"");
  Json imported = ok_value(b[3]);
  EXPECT_EQ(imported["bundle"]["machine_name"], "Lab Mac");
  EXPECT_EQ(imported["bundle"]["org_id"], "org-1");
  EXPECT_EQ(imported["per_table"]["kb_nodes"]["inserted"], 2);
  EXPECT_EQ(imported["warnings"], Json::array());
  EXPECT_EQ(ok_value(b[4])["rows"], Json::array({Json::array({"Pump seal"})}));
  ASSERT_TRUE(ok_value(b[6]).is_object());
  // The import's peer is the name the bundle carries, the one lab had set before exporting.
  EXPECT_EQ(ok_value(b[7])["rows"], Json::array({Json::array({"import", there.string(), "Lab Mac", "org-1"}),
                                                 Json::array({"export", back.string(), nullptr, "org-1"})}));

  auto c = run_lines(lab, {kSignIn, import_from(back), title, kLog});
  ASSERT_EQ(c.size(), 4u);
  Json returned = ok_value(c[1]);
  EXPECT_EQ(returned["bundle"]["machine_name"], "Bench 2");
  // The bench dated n-1 2026-03-01 against lab's 2026-02-01, so it is updated; n-2 came back
  // unchanged and is not counted.
  EXPECT_EQ(returned["per_table"]["kb_nodes"]["updated"], 1);
  EXPECT_EQ(ok_value(c[2])["rows"], Json::array({Json::array({"Pump seal, replaced"})}));
  // Row 0 is still the export of the first lab run, so the import is row 1.
  EXPECT_EQ(ok_value(c[3])["rows"][1], Json::array({"import", back.string(), "Bench 2", "org-1"}));
}

}  // namespace
}  // namespace zelt
