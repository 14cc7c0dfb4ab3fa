/*
 * Exports a space as a zip bundle through the sync_export_bundle command and checks the archive,
 * the answer, the progress events, the history and the sync tables. Each test starts from a fresh
 * Computer signed in to org-1, fills it with rows and calls export_to. An export checks the space,
 * takes the sync lock, reads the synced tables, puts the finished archive in place and writes one
 * history entry. The failing cases stop it at different points of that path and check that no
 * partial file is left behind.
 */
#include <gtest/gtest.h>

#include <thread>

#include "commands/bundle_fixture.h"
#include "sync/tree/bundle_unpack.h"
#include "sync/space/sync_lock.h"
#include "sync/tables/synced_tables.h"
#include "sync/tree/tree_readers.h"

namespace zelt {
namespace {

using testing_bundle::Computer;
using testing_bundle::keys_of;
namespace fs = std::filesystem;

// Unpacks a bundle and returns its file paths relative to `into`, in the form the expected names
// are written in.
std::vector<std::string> unpacked(const fs::path& bundle, const fs::path& into) {
  create_dirs(into);
  sync::BundleReader reader(bundle);
  reader.extract_all(into);
  return sync::list_files_recursive(into);
}

TEST(BundleExportTest, WritesTheSpaceIntoANewFolderAndLogsTheRun) {
  Computer c;
  c.node("n-1", "Pump seal", "2026-02-01T00:00:00.000Z");
  c.node("n-2", "Valve", "2026-02-01T00:00:00.000Z");
  // Counted before the export, so events sent during setup are not taken for the export's own. The
  // loop below reads from this index on.
  const auto before = c.t.events->events_named("sync-progress").size();
  testing::TempDir out;
  // None of the three parent folders exists, so the export has to create them.
  const auto dest = out / "not/yet/there/space.zip";

  Answer a = c.export_to(dest);
  ASSERT_TRUE(a.ok) << a.value;
  // keys_of keeps the order of the answer, so this holds the order of the fields as well as their
  // names.
  EXPECT_EQ(keys_of(a.value),
            (std::vector<std::string>{"records", "per_table", "tombstones", "documents", "figures", "attachments",
                                      "workspace_files", "workspace_removed", "stale_removed", "slots_pruned", "moves",
                                      "bytes", "missing_files", "exported_at", "duration_ms"}));
  EXPECT_EQ(a.value["per_table"]["kb_nodes"], 2);
  // Equality works because the core's own clock supplies both times and stands still unless a test
  // moves it.
  EXPECT_EQ(a.value["exported_at"], now_iso(*c.t));

  auto files = unpacked(dest, out / "tree");
  for (const auto* expected : {"manifest.json", "README.md", "records/kb_nodes/n-1.json", "records/kb_nodes/n-2.json"})
    EXPECT_NE(std::find(files.begin(), files.end(), expected), files.end()) << expected;

  // One progress event per synced table, all of them included.
  auto events = c.t.events->events_named("sync-progress");
  ASSERT_EQ(events.size() - before, sync::synced_tables().size());
  for (std::size_t i = 0; i < sync::synced_tables().size(); ++i) {
    const auto& payload = events[before + i].payload;
    // The doubled braces are fmt's way to write single ones. `current` counts from 0 while `total`
    // stays at 21, so the first event says 0 of 21.
    EXPECT_EQ(dump_compact(payload),
              fmt::format(R"({{"current":{},"phase":"records:{}","total":21}})", i, sync::synced_tables()[i].table));
  }

  auto log = c.history();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, "export");
  EXPECT_EQ(log[0].path, dest.string());
  // An export knows of no other computer; an import fills this field with the name from the
  // manifest.
  EXPECT_EQ(log[0].peer_machine, std::nullopt);
  EXPECT_EQ(c.text("SELECT space_id FROM sync_log"), "org-1");
  // The stored report holds the answer's members in name order.
  EXPECT_EQ(c.text("SELECT report_json FROM sync_log"), dump_compact(sort_keys(a.value)));
}

TEST(BundleExportTest, ReplacesAnOldFileOnlyOnceTheNewBundleIsWholeAndLeavesNoPartOfOne) {
  Computer c;
  testing::TempDir out;
  const auto dest = out / "space.zip";
  write_file_atomic(dest, "an older bundle");
  ASSERT_TRUE(c.export_to(dest).ok);
  EXPECT_NE(read_file_or_throw(dest), "an older bundle");
  EXPECT_FALSE(unpacked(dest, out / "tree").empty());
  // Kept byte for byte, to be compared after the failed export to the same path.
  const std::string good = read_file_or_throw(dest);

  // A table the export must read is gone: the export fails part-way, and the
  // good bundle stays as it was, with nothing beside it.
  c.sql("DROP TABLE kb_reviews");
  Answer failed = c.export_to(dest);
  EXPECT_FALSE(failed.ok);
  // rfind with position 0 can match at the very start alone, so a result of 0 means "starts with".
  EXPECT_EQ(failed.value.get<std::string>().rfind("Database error: ", 0), 0u) << failed.value;
  EXPECT_EQ(read_file_or_throw(dest), good);
  // The failed run adds no entry: the one counted belongs to the first export.
  EXPECT_EQ(c.history().size(), 1u);
  // A failed export to a new name leaves no file there.
  EXPECT_FALSE(c.export_to(out / "new.zip").ok);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out.path())) names.push_back(entry.path().filename().string());
  // A directory is listed in no fixed order. After sorting, a temporary file left by either
  // failure would show up as an extra name; "tree" comes from unpacking above.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"space.zip", "tree"}));
}

TEST(BundleExportTest, RefusalsComeBeforeAnyFileIsTouched) {
  Computer c;
  testing::TempDir out;
  struct Case {
    std::string space;
    std::string answer;
  };
  // A blank space id counts as no organization, whereas " org-1" is taken as it stands and matches
  // none of the person's spaces.
  const Case cases[] = {
      {"", "No organization is signed in"},
      {" \t ", "No organization is signed in"},
      {"team-of-others", "This space is not one of yours."},
      {" org-1", "This space is not one of yours."},  // checked untrimmed
  };
  for (const auto& cs : cases) {
    Answer a = c.export_to(out / "x/space.zip", cs.space);
    EXPECT_FALSE(a.ok) << cs.space;
    EXPECT_EQ(a.value, cs.answer) << cs.space;
    // A successful export creates missing parent folders, so the absent "x" shows that the refusal
    // came first.
    EXPECT_FALSE(fs::exists(out / "x")) << cs.space;
  }
  // Called directly, because export_to fills in both fields every time.
  Answer missing = c.t.call("sync_export_bundle", R"({"args":{"org_id":"org-1"}})");
  EXPECT_EQ(missing.value, "invalid args `args` for command `sync_export_bundle`: missing field `dest_path`");

  Computer nobody;
  // A null org_id signs the person out. The export below still names org-1 and is refused for the
  // missing sign-in.
  ASSERT_TRUE(nobody.t.call("git_sync_set_context", R"({"args":{"org_id":null}})").ok);
  EXPECT_EQ(nobody.export_to(out / "y.zip").value, "No one is signed in");
}

TEST(BundleExportTest, WaitsForARunningSyncThenGivesUp) {
  Computer c;
  testing::TempDir out;
  // Sets the lock wait for this core: 300 ms in all, with 20 ms between tries.
  c.t->state<sync::SyncLockWait>() = {std::chrono::milliseconds(300), std::chrono::milliseconds(20)};

  {
    auto held = sync::try_begin_sync(*c.t);
    // The test clock now moves on by itself whenever the export waits, so the wait runs out
    // without real time passing. It is switched off again below, where the clock is moved by hand.
    c.t.clock->advance_on_wait(true);
    Answer busy = c.export_to(out / "busy.zip");
    c.t.clock->advance_on_wait(false);
    EXPECT_FALSE(busy.ok);
    EXPECT_EQ(busy.value, "A sync is running. Export again in a moment.");
    EXPECT_FALSE(fs::exists(out / "busy.zip"));
  }

  // A sync that ends within the wait lets the export through.
  auto held = std::make_unique<sync::SyncLockGuard>(sync::try_begin_sync(*c.t));
  std::thread release([&] {
    // The order matters. The export must already be waiting, and the lock must be free before the
    // clock moves. If the clock moved first, the export would find the lock still held and wait
    // again with nobody left to move the clock.
    ASSERT_TRUE(c.t.clock->wait_until_waiting());
    held.reset();
    c.t.clock->advance(std::chrono::milliseconds(20));
  });
  Answer waited = c.export_to(out / "waited.zip");
  release.join();
  EXPECT_TRUE(waited.ok) << waited.value;
  // The export let the lock go again.
  EXPECT_NO_THROW(sync::try_begin_sync(*c.t));
}

TEST(BundleExportTest, LeavesTheGitSyncBookkeepingAlone) {
  Computer c;
  // n-1 went out through git at 09:00 and was edited here since; n-2 was
  // deleted here after it went out.
  c.node("n-1", "Edited here", "2026-02-02T10:00:00.000Z");
  // Sets up the two kinds of change git has yet to send: n-1 was seen at 09:00 but is stamped
  // 10:00, and n-2 has a deletion and no row any more.
  c.sql(R"sql(
    INSERT INTO sync_seen (table_name, record_id, ts, space_id) VALUES
      ('kb_nodes', 'n-1', '2026-02-02T09:00:00.000Z', 'org-1'),
      ('kb_nodes', 'n-2', '2026-02-02T09:00:00.000Z', 'org-1');
    INSERT INTO sync_tombstones (table_name, record_id, deleted_at)
      VALUES ('kb_nodes', 'n-2', '2026-02-02T11:00:00.000Z');
  )sql");
  testing::TempDir out;
  Answer a = c.export_to(out / "space.zip");
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value["tombstones"], 1);
  // Had the export moved this to 10:00, a later git sync would take the edit for one already sent.
  EXPECT_EQ(c.text("SELECT ts FROM sync_seen WHERE record_id = 'n-1'"), "2026-02-02T09:00:00.000Z");
  EXPECT_EQ(c.text("SELECT ts FROM sync_seen WHERE record_id = 'n-2'"), "2026-02-02T09:00:00.000Z");
  // Still 0, so the deletion stays marked as not yet carried.
  EXPECT_EQ(c.count("SELECT carried FROM sync_tombstones WHERE record_id = 'n-2'"), 0);
  // Only its own record of what it sent, for later deletions.
  EXPECT_EQ(c.text("SELECT group_concat(table_name || '/' || record_id || '@' || space_id) FROM sync_bundle_sent"),
            "kb_nodes/n-1@org-1");
  // And the next bundle still carries the deletion.
  Answer again = c.export_to(out / "again.zip");
  EXPECT_EQ(again.value["tombstones"], 1);
}

}  // namespace
}  // namespace zelt
