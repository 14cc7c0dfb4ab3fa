/*
 * Imports bundles through the sync_import_bundle command and checks what reaches the database, the
 * workspace, the history and the report. Most tests pair a Computer that exports with one that
 * imports; where a bundle has to be spoiled, its entries are unpacked, added to and zipped again.
 * An import checks the space and the file, clears leftovers, unpacks into a temporary folder below
 * sync, merges the records and removes that folder. Imports on one computer share that sync folder
 * and so must not overlap. The last test merges a repository tree directly, to show that an
 * earlier export left the git bookkeeping intact.
 */
#include <gtest/gtest.h>

#include <thread>

#include "commands/bundle_fixture.h"
#include "sync/tree/bundle_unpack.h"
#include "sync/tables/synced_tables.h"
#include "sync/tree/tree_readers.h"
#include "sync/two_computers.h"
#include "sync/zip_fixtures.h"

namespace zelt {
namespace {

using testing_bundle::Computer;
using testing_bundle::keys_of;
namespace fs = std::filesystem;

std::vector<std::string> import_folders(const fs::path& data_dir) {
  std::vector<std::string> names;
  // With the error code, a sync folder that does not exist gives an empty list instead of an
  // exception.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(data_dir / "sync", ec))
    if (e.path().filename().string().starts_with("import")) names.push_back(e.path().filename().string());
  return names;
}

// The phases of the "sync-progress" events sent so far.
std::vector<std::string> phases(Computer& c) {
  // The recorder keeps the events of the computer's whole life in the order they were sent, those
  // of its exports included.
  std::vector<std::string> out;
  for (const auto& e : c.t.events->events_named("sync-progress")) out.push_back(e.payload["phase"]);
  return out;
}

TEST(BundleImportTest, ABundleGoesToAnotherComputerAndBack) {
  // Two data directories with different names; the name travels in the manifest and comes back as
  // the bundle's machine_name.
  Computer lab("Lab Mac");
  Computer bench("Bench 2");
  lab.node("n-1", "Pump seal", "2026-02-01T00:00:00.000Z");
  lab.node("n-2", "Valve", "2026-02-01T00:00:00.000Z");
  testing::TempDir out;
  ASSERT_TRUE(lab.export_to(out / "lab.zip").ok);

  Answer in = bench.import_from(out / "lab.zip");
  ASSERT_TRUE(in.ok) << in.value;
  // clang-format off
  const std::vector<std::string> report_keys = {
      "bundle", "inserted", "updated", "unchanged", "kept_local", "skipped_deleted", "conflicts", "per_table",
      "tombstones_applied", "tombstones_stored", "edits_kept_over_delete", "documents_copied", "figures_copied",
      "attachments_copied", "files_present", "workspace_added", "workspace_updated", "workspace_unchanged",
      "workspace_kept_both", "workspace_removed", "orphans_dropped", "waiting_for_space", "left_out_of_space",
      "moved_here", "members_changed", "restores_applied", "matched_by_key", "merged", "references_relaxed",
      "dropped_columns", "warnings", "changed", "rows", "duration_ms"};
  // clang-format on
  EXPECT_EQ(keys_of(in.value), report_keys);
  // Again an ordered comparison, this time of the part of the report that describes where the
  // bundle came from.
  EXPECT_EQ(keys_of(in.value["bundle"]),
            (std::vector<std::string>{"format", "app_version", "org_id", "machine_id", "machine_name", "exported_at"}));
  EXPECT_EQ(in.value["bundle"]["machine_name"], "Lab Mac");
  // The id is read from the exporting computer itself, so the manifest has to carry the real one
  // and not just the display name.
  EXPECT_EQ(in.value["bundle"]["machine_id"], lab.t.call("sync_machine").value["id"]);
  EXPECT_EQ(in.value["bundle"]["org_id"], "org-1");
  EXPECT_EQ(in.value["per_table"]["kb_nodes"]["inserted"], 2);
  EXPECT_EQ(in.value["changed"], true);
  EXPECT_TRUE(in.value["rows"].is_array());
  EXPECT_EQ(in.value["warnings"], Json::array());
  EXPECT_EQ(bench.text("SELECT title FROM kb_nodes WHERE id = 'n-1'"), "Pump seal");

  auto log = bench.history();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, "import");
  EXPECT_EQ(log[0].path, (out / "lab.zip").string());
  // The history names the computer that made the bundle, not the one that imported it.
  EXPECT_EQ(log[0].peer_machine, "Lab Mac");
  EXPECT_EQ(bench.text("SELECT report_json FROM sync_log"), dump_compact(sort_keys(in.value)));

  // "unpack" once, before the records; the temporary folder is gone.
  auto seen = phases(bench);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "unpack"), 1);
  // The right side finds the first phase that is either "unpack" or a table's. That it is also the
  // first "unpack" proves that no table was started earlier.
  EXPECT_EQ(std::find(seen.begin(), seen.end(), "unpack"),
            std::find_if(seen.begin(), seen.end(),
                         [](const std::string& p) { return p == "unpack" || p.starts_with("records:"); }));
  EXPECT_TRUE(import_folders(bench.t.data_dir).empty());

  // Back again: the change made there arrives here.
  bench.node("n-1", "Pump seal, replaced in March", "2026-03-01T00:00:00.000Z");
  ASSERT_TRUE(bench.export_to(out / "bench.zip").ok);
  // The bench's row is stamped 2026-03-01 and the lab's 2026-02-01, so the later title replaces
  // the lab's own.
  Answer back = lab.import_from(out / "bench.zip");
  ASSERT_TRUE(back.ok) << back.value;
  EXPECT_EQ(back.value["bundle"]["machine_name"], "Bench 2");
  EXPECT_EQ(lab.text("SELECT title FROM kb_nodes WHERE id = 'n-1'"), "Pump seal, replaced in March");
  // The lab's history now holds its export and this import. The export has no peer, so finding
  // "Bench 2" in front means the newest entry comes first.
  EXPECT_EQ(lab.history().front().peer_machine, "Bench 2");
}

TEST(BundleImportTest, ABundleFromThisComputerIsImportedWithAWarning) {
  Computer c;
  c.node("n-1", "Pump seal", "2026-02-01T00:00:00.000Z");
  testing::TempDir out;
  ASSERT_TRUE(c.export_to(out / "own.zip").ok);
  // Bringing a bundle back to its own computer is allowed. The import succeeds and the warning is
  // its one sign.
  Answer a = c.import_from(out / "own.zip");
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value["warnings"], Json::array({"This bundle was exported from this same machine."}));
  EXPECT_FALSE(a.value.contains("knowledge_by"));
  EXPECT_TRUE(a.value["rows"].is_array());
}

TEST(BundleImportTest, WhatIsNotABundleFileIsNotFound) {
  Computer c;
  testing::TempDir out;
  // A folder does exist at its path, yet it gets the same answer as a path with nothing there.
  create_dirs(out / "a folder");
  for (const auto& path : {out / "a folder", out / "missing.zip"}) {
    Answer a = c.import_from(path);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.value, "Not found: Bundle not found: " + path.string());
  }
  // x.zip was never written, but the answers are about the space: the space is checked before the
  // file is looked for.
  EXPECT_EQ(c.import_from(out / "x.zip", " ").value, "No organization is signed in");
  EXPECT_EQ(c.import_from(out / "x.zip", "team-of-others").value, "This space is not one of yours.");
  Answer missing = c.t.call("sync_import_bundle", R"({"args":{"org_id":"org-1"}})");
  EXPECT_EQ(missing.value, "invalid args `args` for command `sync_import_bundle`: missing field `src_path`");
}

TEST(BundleImportTest, LeftoversOfEarlierImportsGoWhateverTheOutcome) {
  Computer c;
  const auto sync = c.t.data_dir / "sync";
  // Three leftovers with similar names: a folder and a plain file that start with "import-", and
  // "imported-by-hand", which lacks the hyphen and so must survive.
  create_dirs(sync / "import-1234/records");
  write_file_atomic(sync / "import-1234/records/x.json", "{}");
  write_file_atomic(sync / "import-file", "x");
  create_dirs(sync / "imported-by-hand");
  testing::TempDir out;
  write_file_atomic(out / "not-a-zip.zip", "plain text");

  // The archive cannot even be opened, and the old import folders are gone all the same: clearing
  // them does not depend on a successful import.
  Answer a = c.import_from(out / "not-a-zip.zip");
  EXPECT_EQ(a.value, "IO error: The bundle is not a readable zip archive.");
  // import_folders matches the shorter prefix "import", so it would list any of the three that was
  // still there.
  EXPECT_EQ(import_folders(c.t.data_dir), std::vector<std::string>{"imported-by-hand"});
}

TEST(BundleImportTest, AHostileBundleIsRefusedAndNothingIsMerged) {
  Computer lab("Lab Mac");
  Computer c;
  lab.node("n-1", "Pump seal", "2026-02-01T00:00:00.000Z");
  testing::TempDir out;
  ASSERT_TRUE(lab.export_to(out / "lab.zip").ok);
  // The good bundle's entries with one more that climbs out.
  const auto tree = out / "tree";
  create_dirs(tree);
  {
    // The block closes the reader as soon as the tree is out.
    sync::BundleReader reader(out / "lab.zip");
    reader.extract_all(tree);
  }
  std::vector<sync::testing_zip::ZipEntry> entries;
  // The relative paths become the entry names again, so the new archive has the same layout as the
  // good bundle.
  for (const auto& rel : sync::list_files_recursive(tree))
    entries.push_back({rel, read_file_or_throw(tree / rel), sync::testing_zip::Kind::File});
  // Such a name has to be written into the archive directly, since listing a folder would never
  // yield it.
  entries.push_back({"../../../../escaped.txt", "x"});
  sync::testing_zip::write_zip(out / "hostile.zip", entries);

  Answer a = c.import_from(out / "hostile.zip");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.value,
            "IO error: The bundle was not imported: an entry name climbs out of the bundle "
            "(../../../../escaped.txt).");
  // The record n-1 in this archive is perfectly good. It stays out because one bad entry name
  // refuses the bundle as a whole.
  EXPECT_EQ(c.count("SELECT count(*) FROM kb_nodes WHERE id = 'n-1'"), 0);
  EXPECT_TRUE(c.history().empty());
  // The refusal comes while unpacking, and the temporary folder is removed on that path too.
  EXPECT_TRUE(import_folders(c.t.data_dir).empty());
}

// A good bundle's entries with `planted` added.
fs::path bundle_with(Computer& from, const fs::path& out, const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& planted) {
  // The three results are told apart by `name`: with "large" they are large-good.zip, large-tree
  // and large.zip. A caller may go on using the tree, as the manifest test does.
  const auto zip = out / (name + "-good.zip");
  if (!from.export_to(zip).ok) throw std::runtime_error("export failed");
  const auto tree = out / (name + "-tree");
  create_dirs(tree);
  {
    sync::BundleReader reader(zip);
    reader.extract_all(tree);
  }
  std::vector<sync::testing_zip::ZipEntry> entries;
  for (const auto& rel : sync::list_files_recursive(tree))
    entries.push_back({rel, read_file_or_throw(tree / rel), sync::testing_zip::Kind::File});
  // The planted files go into the archive but not into the tree, which stays an exact copy of the
  // export.
  for (const auto& [rel, bytes] : planted) entries.push_back({rel, bytes});
  sync::testing_zip::write_zip(out / (name + ".zip"), entries);
  return out / (name + ".zip");
}

// Files past their caps: the others come in, with a warning for each; a
// manifest past its cap refuses the bundle, since nothing can be judged
// without it.
TEST(BundleImportTest, FilesPastTheirCapsAreLeftOutWithWarningsAndAManifestPastItsCapRefusesTheBundle) {
  Computer lab("Lab Mac");
  Computer c;
  lab.node("n-1", "Pump seal", "2026-02-01T00:00:00.000Z");
  testing::TempDir out;
  // 1 << 20 is 1048576 bytes, or 1 MiB, and one more space makes 1048577. White space around JSON
  // changes nothing in its meaning, so size is the one thing wrong with the padded files.
  const std::string padding((1 << 20) + 1, ' ');
  const auto bundle = bundle_with(lab, out.path(), "large",
                                  {{"tombstones/kb_nodes/n-9.json", "{}" + padding},
                                   {"members/someone.json", "{}" + padding}});
  Answer a = c.import_from(bundle);
  ASSERT_TRUE(a.ok) << a.value;
  // The whole list is compared, so there is one warning for each file left out, the tombstone's
  // first, and no others.
  EXPECT_EQ(a.value["warnings"],
            Json::array({"Skipped tombstones/kb_nodes/n-9.json: it is larger than the 1 MiB a tombstone may hold.",
                         "Skipped members/someone.json: it is larger than the 1 MiB a member file may hold."}));
  // The record beside the two oversized files still comes in.
  EXPECT_EQ(c.count("SELECT count(*) FROM kb_nodes WHERE id = 'n-1'"), 1);

  // The same good manifest, padded past 1 MiB with white space.
  const auto tree = out / "large-tree";
  // large-tree never received the planted files, so the padded manifest is now its one difference
  // from a good bundle.
  write_file_atomic(tree / "manifest.json", read_file_or_throw(tree / "manifest.json") + padding);
  std::vector<sync::testing_zip::ZipEntry> entries;
  for (const auto& rel : sync::list_files_recursive(tree)) entries.push_back({rel, read_file_or_throw(tree / rel)});
  sync::testing_zip::write_zip(out / "manifest.zip", entries);
  // A fresh computer is needed: c already holds n-1 from the first import, and the count of 0
  // below would mean nothing there.
  Computer d;
  Answer refused = d.import_from(out / "manifest.zip");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value,
            "Not a Zelt bundle: manifest.json is unreadable (it is larger than the 1 MiB a manifest may hold)");
  EXPECT_EQ(d.count("SELECT count(*) FROM kb_nodes WHERE id = 'n-1'"), 0);
  EXPECT_TRUE(d.history().empty());
}

TEST(BundleImportTest, GitMetadataPlantedInTheWorkspaceIsNeverWritten) {
  // In a git configuration, core.fsmonitor can name a program that git runs by itself, for
  // instance on git status. A config written into the workspace could therefore start a command
  // without anyone asking for it.
  const std::string hook = "[core]\n\tfsmonitor = touch /tmp/zelt-planted-hook\n";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> planted;
    std::vector<std::string> refused;
  };
  // Git finds a repository through a .git folder or through a .git file that points elsewhere, and
  // there is a case for each. In the second, workspace/meta/config is not refused: without the
  // .git file that names it, it is an ordinary file. Both cases carry tools/run.py to show that
  // the files around the refused ones still come in.
  const std::vector<Case> cases = {
      {"a nested repository",
       {{"workspace/tools/.git/config", hook}, {"workspace/tools/.git/HEAD", "ref: refs/heads/main\n"},
        {"workspace/tools/run.py", "print(1)\n"}},
       {"workspace/tools/.git/HEAD", "workspace/tools/.git/config"}},
      {"a .git file naming another folder",
       {{"workspace/.git", "gitdir: meta\n"}, {"workspace/meta/config", hook}, {"workspace/tools/run.py", "print(1)\n"}},
       {"workspace/.git"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Computer lab("Lab Mac");
    // Both computers bear the name "Lab Mac" here. The exact list of warnings below has none about
    // the same machine, so that warning does not go by the name.
    Computer here;
    testing::TempDir out;
    Answer a = here.import_from(bundle_with(lab, out.path(), "planted", c.planted));
    ASSERT_TRUE(a.ok) << a.value;
    std::vector<std::string> warnings = a.value["warnings"];
    std::vector<std::string> expected;
    for (const auto& rel : c.refused) expected.push_back("Skipped an unsafe path in the bundle: " + rel);
    // The order counts. In the first case config is planted before HEAD, yet HEAD is reported
    // first, as in a list sorted by name.
    EXPECT_EQ(warnings, expected);
    const auto ws = here.t.data_dir / "workspace" / "org-1";
    EXPECT_EQ(read_file_or_throw(ws / "tools/run.py"), "print(1)\n");
    // symlink_status looks at the entry itself, so a link with a missing target would be noticed
    // as well; a plain exists would follow it and report nothing there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(ws / ".git")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(ws / "tools/.git")));
  }
}

TEST(BundleImportTest, TwoImportsAtOnceRunOneAfterTheOther) {
  Computer lab("Lab Mac");
  Computer c;
  for (int i = 0; i < 20; ++i) lab.node("n-" + std::to_string(i), "Node", "2026-02-01T00:00:00.000Z");
  testing::TempDir out;
  ASSERT_TRUE(lab.export_to(out / "a.zip").ok);
  // The later stamp makes b.zip's n-0 win over a.zip's, so the final title tells whether the
  // second import was merged after the first.
  lab.node("n-0", "Changed", "2026-03-01T00:00:00.000Z");
  ASSERT_TRUE(lab.export_to(out / "b.zip").ok);

  // The first import stops for a moment in the middle of its merge, long
  // enough for the second to start and clear the leftovers of earlier imports.
  std::atomic<bool> paused{false};
  // Two flags set the order of the threads: `paused` says the first import is in the middle of its
  // merge, `second_started` that the second thread is running.
  std::atomic<bool> second_started{false};
  // The recorder calls this on the thread that sends the event, so blocking here halts the first
  // import itself while it still has tables to merge.
  c.t.events->on_emit = [&](const testing::RecordingEvents::Event& e) {
    // The tests run from left to right, so the flag is set by the first kb_nodes event and by none
    // before it. exchange returns the old value: false for the first import, which goes on to
    // wait, and true for the second, which passes straight through.
    if (e.name != "sync-progress" || e.payload["phase"] != "records:kb_nodes" || paused.exchange(true)) return;
    while (!second_started) std::this_thread::yield();
    // second_started is set just before the second import is called. The pause gives that call
    // real time to reach the point where it has to wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  Answer first;
  Answer second;
  // The main thread waits for `paused` before it starts the second import, so a.zip is sure to be
  // the first one in.
  std::thread one([&] { first = c.import_from(out / "a.zip"); });
  while (!paused) std::this_thread::yield();
  std::thread two([&] {
    second_started = true;
    second = c.import_from(out / "b.zip");
  });
  // Both threads must have ended before their answers, the database and the recorded events are
  // read.
  one.join();
  two.join();
  ASSERT_TRUE(first.ok) << first.value;
  ASSERT_TRUE(second.ok) << second.value;
  // Had the second import cleared the first one's temporary folder as a leftover, records would be
  // missing here. All 20 arrived.
  EXPECT_EQ(first.value["per_table"]["kb_nodes"]["inserted"], 20);
  EXPECT_EQ(c.text("SELECT title FROM kb_nodes WHERE id = 'n-0'"), "Changed");
  EXPECT_EQ(c.history().size(), 2u);

  // The second one unpacked only after the first had finished its merge.
  auto seen = phases(c);
  // The inner find stops at the first import's "unpack", and the search goes on one place after it
  // to reach the second's.
  auto second_unpack = std::find(std::find(seen.begin(), seen.end(), "unpack") + 1, seen.end(), "unpack");
  ASSERT_NE(second_unpack, seen.end());
  const std::string last_table = "records:" + std::string(sync::synced_tables().back().table);
  // find returns the earliest event for the last synced table, which is the end of the first
  // import's records. It has to lie before the second "unpack".
  EXPECT_LT(std::find(seen.begin(), seen.end(), last_table), second_unpack);
  EXPECT_TRUE(import_folders(c.t.data_dir).empty());
}

TEST(BundleImportTest, AfterABundleExportAnEditNotYetPushedStillMeetsIncomingChangesAsAConflict) {
  // This computer synced n-1 through git at 09:00, then edited it; the edit
  // has not been pushed when the space goes out as a bundle.
  Computer here("Lab Mac");
  here.node("n-1", "Synced title", "2026-02-02T09:00:00.000Z");
  // Records that git last saw n-1 at 09:00. The edit that follows is stamped 10:00, and the gap
  // between the two marks it as not yet pushed.
  here.sql(
      "INSERT INTO sync_seen (table_name, record_id, ts, space_id) VALUES "
      "('kb_nodes', 'n-1', '2026-02-02T09:00:00.000Z', 'org-1')");
  here.node("n-1", "Edited here, not pushed", "2026-02-02T10:00:00.000Z");
  testing::TempDir out;
  // The step under test. If the export set the seen time to 10:00, the edit would look like one
  // already sent, and the incoming row could replace it without a conflict.
  ASSERT_TRUE(here.export_to(out / "handout.zip").ok);

  // Meanwhile another computer changed n-1 too and pushed it: the next git
  // sync brings its repository tree.
  sync::testing_sync::Computer there("m-there");
  // Stamped 11:00, later than the local edit of 10:00, so this side is the newer one when the two
  // meet.
  there.sql(
      "INSERT INTO kb_nodes (id, org_id, node_type, title, content, created_at, updated_at) VALUES "
      "('n-1', 'org-1', 'fact', 'Edited there', '', '2026-02-02T09:00:00.000Z', '2026-02-02T11:00:00.000Z')");
  create_dirs(out / "repo");
  // Unlike the bundle command, this helper writes a plain folder tree, which is what a git sync
  // reads.
  there.export_to(out / "repo");
  sync::ImportContext context;
  context.space_id = "org-1";
  context.machine_id = here.t.call("sync_machine").value["id"];
  context.data_dir = here.t.data_dir;
  context.app_version = "0.3.4";
  // Marks the source as a repository tree and not a bundle, so the merge follows the rules of a
  // git sync.
  context.repository = true;
  // The check comes first because it reads who made the tree; apply_import needs that machine id
  // and goes on filling the same report.
  auto report = sync::check_import_source(out / "repo", context);
  db::with_database(here.t->database(), [&](db::Connection& conn) {
    sync::apply_import(conn, out / "repo", context, report.bundle.machine_id, report);
  });

  // The local edit is not lost: it is kept as a conflict copy.
  EXPECT_EQ(report.conflicts, 1u);
  // The row takes the newer side, 11:00 over 10:00.
  EXPECT_EQ(here.text("SELECT title FROM kb_nodes WHERE id = 'n-1'"), "Edited there");
  // "remote" names the side that stayed in the table; the other side's record is kept in
  // local_json.
  EXPECT_EQ(here.text("SELECT kept FROM sync_conflicts WHERE record_id = 'n-1'"), "remote");
  auto local = here.text("SELECT local_json FROM sync_conflicts WHERE record_id = 'n-1'");
  ASSERT_TRUE(local);
  // Looks for the title as a fragment, since the stored record holds the other columns as well.
  EXPECT_NE(local->find("\"title\":\"Edited here, not pushed\""), std::string::npos) << *local;
}

}  // namespace
}  // namespace zelt
