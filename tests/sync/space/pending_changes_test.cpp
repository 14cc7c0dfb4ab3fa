/*
 * Checks what counts as waiting to be synced in a team space: rows, deletions and workspace files
 * compared with the stamps in sync_seen. The fixture builds a database, a workspace folder and a
 * folder standing for the repository, and make_changes fills the first two with one worked
 * example. The count gives a number and the newest change time, while the list names each change
 * and can take details from the repository. The two can differ, because a file whose time alone
 * moved is counted but not listed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/files.h"
#include "seed/tombstone_triggers.h"
#include "support/test_core.h"
#include "sync/space/pending_changes.h"
#include "sync/tree/record_files.h"
#include "sync/tables/row_access.h"
#include "sync/export/change_stamps.h"

namespace zelt::sync {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTeam = "0f8e7a6b-1c2d-4e3f-8a9b-0c1d2e3f4a5b";
constexpr std::int64_t kJan1 = 1'767'225'600'000;  // 2026-01-01T00:00:00.000Z

// Splits milliseconds into whole seconds and nanoseconds: kJan1 + 5 gives 1767225600 s and
// 5,000,000 ns. Access and modification time get the same value. The time must not be negative,
// since the remainder would then be an invalid nanosecond field.
void set_mtime_ms(const fs::path& path, std::int64_t ms) {
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = ms / 1000;
  times[0].tv_nsec = times[1].tv_nsec = (ms % 1000) * 1'000'000;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

void write_at(const fs::path& path, const std::string& content, std::int64_t ms) {
  fs::create_directories(path.parent_path());
  write_file_atomic(path, content);
  // The time is set last, because writing the file gives it the current time.
  set_mtime_ms(path, ms);
}

// The stamps in sync_seen stand for the state last carried by a sync. A test makes a change by
// writing a row or file and either leaving out its stamp (new) or storing an older one (edited).
struct PendingFixture : ::testing::Test {
  testing::TestCore t;
  fs::path workspace;
  fs::path repo;
  SyncInclude no_chats{true, false, false};

  void SetUp() override {
    t.setup();
    workspace = t.data_dir / "workspace" / kTeam;
    repo = t.root->path() / "repo";
    run(std::string("INSERT INTO organizations (id, name, slug, kind) VALUES ('") + kTeam + "', 'T', 't', 'team')");
    // Profiles whose stamp may be NULL, as in databases made before the column was required.
    run("DROP TABLE workflow_profiles;"
        "CREATE TABLE workflow_profiles (id TEXT PRIMARY KEY, org_id TEXT, name TEXT, owner_user_id TEXT, "
        "updated_at TEXT);");
    // Dropping the table also dropped its triggers, so the tombstone trigger has to be made again
    // for the new one.
    run(tombstone_trigger_sql(*find_synced_table("workflow_profiles")));
  }

  void run(const std::string& sql) {
    db::with_database(t->database(), [&](db::Connection& c) { c.exec_batch(sql); });
  }
  // Records what was last carried for one record. For a table row, ts is its updated_at; for a
  // workspace file it is the modification time in milliseconds, a bar and a short hash of the
  // content. A second call for the same record is meant to overwrite the first.
  void seen(const std::string& table, const std::string& id, const std::string& ts) {
    db::with_database(t->database(), [&](db::Connection& c) {
      c.run("INSERT OR REPLACE INTO sync_seen (table_name, record_id, ts, space_id) VALUES (?1, ?2, ?3, ?4)",
            {db::Value(table), db::Value(id), db::Value(ts), db::Value(std::string(kTeam))});
    });
  }
  // The arguments are pasted into the SQL text, so they must not contain a single quote.
  void node(const std::string& id, const std::string& title, const std::string& ts) {
    run("INSERT INTO kb_nodes (id, org_id, node_type, title, content, updated_at) VALUES ('" + id + "', '" + kTeam +
        "', 'fact', '" + title + "', 'text', '" + ts + "')");
  }
  PendingCount count(const SyncInclude& include) {
    return db::with_database(t->database(), [&](db::Connection& c) {
      return count_pending_changes(c, kTeam, t.data_dir, include);
    });
  }
  // Without a root there is no repository to compare with, so rows come without details and
  // deleted records show their id as title.
  ChangeList list(const SyncInclude& include, std::optional<fs::path> root) {
    return db::with_database(t->database(), [&](db::Connection& c) {
      return list_pending_changes(c, kTeam, t.data_dir, include, root);
    });
  }
  // Writes the repository's copy of a record at the path the sync code itself computes, so the
  // listing can find it.
  void repository_record(const std::string& table, const std::string& id, const Json& row) {
    Record r{table, id, std::nullopt, "m-other", row};
    fs::path file = repo / record_file_path(table, id);
    fs::create_directories(file.parent_path());
    write_file_atomic(file, write_record_json(r));
  }

  // The changes of the worked example below.
  void make_changes() {
    // Every record change below comes in pairs of what is stored now and what was last seen. A
    // deletion counts only if the record had been seen: n4 is pending, while n5 came and went
    // without the other side knowing of it.
    node("n1", "Alpha", "2026-03-01T10:00:00.000Z");
    seen("kb_nodes", "n1", "2026-03-01T10:00:00.000Z");  // unchanged
    node("n2", "Beta", "2026-03-02T10:00:00.000Z");
    seen("kb_nodes", "n2", "2026-03-01T09:00:00.000Z");  // edited since
    node("n3", "Gamma", "2026-03-03T10:00:00.000Z");     // new
    node("n4", "Delta", "2026-03-01T10:00:00.000Z");
    seen("kb_nodes", "n4", "2026-03-01T10:00:00.000Z");
    node("n5", "Never synced", "2026-03-01T10:00:00.000Z");
    run("DELETE FROM kb_nodes WHERE id IN ('n4', 'n5')");  // only n4's deletion was ever carried
    run(std::string("INSERT INTO workflow_profiles (id, org_id, name, updated_at) VALUES ('p1', '") + kTeam +
        "', 'Prof', NULL), ('p2', '" + kTeam + "', 'Seen', NULL)");
    seen("workflow_profiles", "p2", "2026-03-01T10:00:00.000Z");  // its stamp became NULL: not a change
    run(std::string("INSERT INTO chat_sessions (id, user_id, org_id, title, updated_at) VALUES ('s1', 'user-1', '") +
        kTeam + "', 'Chat', '2026-03-05T00:00:00.000Z'), ('s2', 'user-1', '" + kTeam +
        "', 'Gone', '2026-03-01T00:00:00.000Z')");
    seen("chat_sessions", "s1", "2026-03-01T00:00:00.000Z");
    seen("chat_sessions", "s2", "2026-03-01T00:00:00.000Z");
    run("DELETE FROM chat_sessions WHERE id = 's2'");

    // Files of a team space are stamped under "workspace@" plus the space id, which keeps them
    // apart from the stamps under plain "workspace" used at the end.
    const std::string key = std::string("workspace@") + kTeam;
    write_at(workspace / "a.md", "same\n", kJan1);
    seen(key, "a.md", std::to_string(kJan1) + "|" + short_sha256_hex("same\n"));  // unchanged
    write_at(workspace / "b.md", "touched\n", kJan1 + 5);
    seen(key, "b.md", std::to_string(kJan1) + "|" + short_sha256_hex("touched\n"));  // time only
    write_at(workspace / "c.md", "one\nTWO\n", kJan1 + 7);
    seen(key, "c.md", std::to_string(kJan1) + "|" + short_sha256_hex("one\ntwo\n"));  // edited
    write_at(workspace / "d.txt", "new\n", kJan1 + 9);
    write_at(workspace / "sub/e.md", "new\n", kJan1 + 3);
    // These two have no stamp and would count as new files if the .git and .zelt folders were not
    // skipped, at the top and further down alike.
    write_at(workspace / ".git/HEAD", "x", kJan1 + 11);
    write_at(workspace / "sub/.zelt/state", "x", kJan1 + 11);
    seen(key, "gone.md", std::to_string(kJan1) + "|abc");
    seen("workspace", "personal.md", "1|abc");  // another space's stamp
  }
};

TEST_F(PendingFixture, NothingPending) {
  auto none = count(no_chats);
  EXPECT_EQ(none.count, 0u);
  EXPECT_EQ(none.newest_change_at, std::nullopt);
  EXPECT_EQ(dump_compact(write_change_list(list(no_chats, std::nullopt))), "{\"rows\":[],\"folded\":{},\"left_out\":0}");
}

TEST_F(PendingFixture, CountsRecordsDeletionsAndWorkspaceFiles) {
  // The total is 3 records, 2 deleted records, 4 files and 1 deleted file. b.md is among them, as
  // its time differs from the stamp although its content does not. s1 is left out without chats,
  // yet the deletion of s2 counts.
  make_changes();
  // n2, n3, p1; the deletions of n4 and s2; b.md, c.md, d.txt, sub/e.md; gone.md.
  auto pending = count(no_chats);
  EXPECT_EQ(pending.count, 10u);
  // This is the stamp of n3. p1 has no stamp to offer, and the workspace files all date from
  // January 1.
  EXPECT_EQ(pending.newest_change_at, "2026-03-03T10:00:00.000Z");

  // With chats, the edited chat s1 counts too, and its stamp is the newest.
  auto with_chats = count(SyncInclude{true, true, true});
  EXPECT_EQ(with_chats.count, 11u);
  EXPECT_EQ(with_chats.newest_change_at, "2026-03-05T00:00:00.000Z");

  // A workspace file touched after every record makes the newest time.
  set_mtime_ms(workspace / "d.txt", kJan1 + 100LL * 24 * 3600 * 1000);  // 2026-04-11
  EXPECT_EQ(count(no_chats).newest_change_at, "2026-04-11T00:00:00.000Z");
}

TEST_F(PendingFixture, OnlyDeletionsHaveNoTime) {
  node("n4", "Delta", "2026-03-01T10:00:00.000Z");
  seen("kb_nodes", "n4", "2026-03-01T10:00:00.000Z");
  run("DELETE FROM kb_nodes WHERE id = 'n4'");
  // The 5 in the stamp is the time of the file as last seen, not of its deletion, so it must not
  // turn up as the newest change.
  seen(std::string("workspace@") + kTeam, "gone.md", "5|abc");
  auto pending = count(no_chats);
  EXPECT_EQ(pending.count, 2u);
  EXPECT_EQ(pending.newest_change_at, std::nullopt);
}

TEST_F(PendingFixture, ListsTheChangesWithoutARepository) {
  make_changes();
  auto changes = list(no_chats, std::nullopt);
  std::vector<std::string> rows;
  for (const auto& r : changes.rows)
    rows.push_back(r.kind + " " + r.group + " " + r.table + " " + r.id + " " + r.title + " (" + r.noun + ") [" +
                   r.detail + "]");
  // b.md is missing because its hash still matches the stamp. Files come in path order with
  // deleted ones sorted among the rest, so gone.md stands between d.txt and sub/e.md.
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "M knowledge kb_nodes n2 Beta (node) []",
                      "A knowledge kb_nodes n3 Gamma (node) []",
                      "D knowledge kb_nodes n4 n4 (node) []",  // no repository: the id stands as title
                      "M files workspace c.md c.md (file) []",
                      "A files workspace d.txt d.txt (file) []",
                      "D files workspace gone.md gone.md (file) []",
                      "A files workspace sub/e.md sub/e.md (file) []",
                      "A profiles workflow_profiles p1 Prof (profile) []",
                      "D chats chat_sessions s2 s2 (chat) []",  // a carried deletion, chats or not
                  }));
  EXPECT_TRUE(changes.folded.empty());
  EXPECT_EQ(changes.left_out, 0u);
}

TEST_F(PendingFixture, ListsDetailsAgainstTheRepository) {
  make_changes();
  // The repository holds n2 as it was: another title, stamp and reviewer.
  Json synced = db::with_database(t->database(), [](db::Connection& c) {
    return *read_row_json(c, *find_synced_table("kb_nodes"), Json{{"id", "n2"}});
  });
  synced["title"] = "Old";
  synced["updated_at"] = "2026-03-01T09:00:00.000Z";
  synced["reviewed_by"] = "someone";
  // A field that only the repository copy has is a difference too, hence "extra" in the detail.
  synced["extra"] = 1;
  repository_record("kb_nodes", "n2", synced);
  repository_record("kb_nodes", "n4", Json{{"id", "n4"}, {"title", "Delta as synced"}});
  write_at(repo / "workspace/c.md", "one\ntwo\n", kJan1);
  // Old and new content are both 9 bytes long, so the size alone would not tell them apart. The
  // change is listed, but with no line counts.
  write_at(workspace / "photo.png", "new bytes", kJan1 + 1);
  seen(std::string("workspace@") + kTeam, "photo.png", std::to_string(kJan1) + "|" + short_sha256_hex("old bytes"));
  write_at(repo / "workspace/photo.png", "old bytes", kJan1);

  auto changes = list(no_chats, repo);
  std::map<std::string, ChangeRow> by_id;
  for (const auto& r : changes.rows) by_id[r.id] = r;
  // The fields that differ, never the stamp or a local-only column.
  EXPECT_EQ(by_id.at("n2").detail, "extra, title");
  EXPECT_EQ(by_id.at("n4").title, "Delta as synced");
  EXPECT_EQ(by_id.at("c.md").detail, "+1 -1");
  EXPECT_EQ(by_id.at("photo.png").kind, "M");
  EXPECT_EQ(by_id.at("photo.png").detail, "");
  EXPECT_EQ(by_id.at("d.txt").detail, "");  // added files carry no detail
  EXPECT_FALSE(by_id.count("b.md"));         // touched, not changed
}

// Messages are given as a number per table instead of a row each. m1 to m3 are new and m4 is a
// carried deletion, which makes 4. The session itself matches its stamp and adds nothing.
TEST_F(PendingFixture, ChatRowsAreFoldedWhenIncluded) {
  run(std::string("INSERT INTO chat_sessions (id, user_id, org_id, updated_at) VALUES ('s1', 'user-1', '") + kTeam +
      "', '2026-03-01T00:00:00.000Z')");
  seen("chat_sessions", "s1", "2026-03-01T00:00:00.000Z");
  run("INSERT INTO chat_messages (id, session_id, role, content) VALUES ('m1', 's1', 'user', 'a'), "
      "('m2', 's1', 'user', 'b'), ('m3', 's1', 'user', 'c'), ('m4', 's1', 'user', 'd')");
  seen("chat_messages", "m4", "2026-03-01T00:00:00.000Z");
  run("DELETE FROM chat_messages WHERE id = 'm4'");
  auto changes = list(SyncInclude{true, true, true}, std::nullopt);
  EXPECT_TRUE(changes.rows.empty());
  EXPECT_EQ(changes.folded, (std::map<std::string, std::uint64_t>{{"chat_messages", 4}}));
  EXPECT_EQ(count(SyncInclude{true, true, true}).count, 4u);
  // Without chats the new messages neither count nor show; the carried deletion does.
  EXPECT_EQ(count(no_chats).count, 1u);
  EXPECT_EQ(list(no_chats, std::nullopt).folded, (std::map<std::string, std::uint64_t>{{"chat_messages", 1}}));
}

// An error is needed here: a listing taken as empty would make every stamped file look deleted.
TEST_F(PendingFixture, AWorkspaceThatCannotBeListedFails) {
  write_at(workspace, "a file where the folder should be", kJan1);
  EXPECT_THROW(count(no_chats), AppError);
  EXPECT_THROW(list(no_chats, std::nullopt), AppError);
}

TEST_F(PendingFixture, ASpaceIdThatIsNoFolderNameListsNoFiles) {
  // With ".." as the space id the workspace path would lead back to the data folder, and this file
  // would be found below it. The count of 0 shows that the id is not used as a folder name.
  write_at(t.data_dir / "workspace" / "stray.md", "x", kJan1);
  auto pending = db::with_database(t->database(), [&](db::Connection& c) {
    return count_pending_changes(c, "..", t.data_dir, no_chats);
  });
  EXPECT_EQ(pending.count, 0u);
}

}  // namespace
}  // namespace zelt::sync
