/*
 * Restores stored versions through the versions_restore command and checks what ends up on disk
 * and in the database. A version's text goes back into a workspace file or a table row, and the
 * text it replaces is first kept as a new version with the reason "restore". A version therefore
 * has to be stored before the live copy is changed, and its id is then sent together with a target
 * that names the file or record again. The refusal tests also check that no file appeared where a
 * write could have landed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/time.h"
#include "versions/versions_fixture.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using testing::kPersonal;

struct VersionRestoreTest : testing::VersionsFixture {
  // The target is merged last and is sent beside the id, so a test can name a kind, path or record
  // that does not match the stored version.
  Json local(const std::string& id, const Json& target, const std::string& space = kPersonal) {
    Json args = {{"org_id", space}, {"source", "local"}, {"id", id}};
    args.update(target);
    return args;
  }
  // A count(*) query gives one row even when nothing matches, so the result can be dereferenced.
  std::int64_t copies(const std::string& reason) {
    return *query_int("SELECT count(*) FROM versions WHERE reason = ?1", {db::Value(reason)});
  }
  // Directory iteration has no fixed order, hence the sort. Names starting with a dot are
  // included, so a leftover hidden temporary would show up too.
  std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(VersionRestoreTest, AMissingFileComesBackWithItsFoldersAndNoCopyFirst) {
  const auto id = keep_file_copy(kPersonal, "notes/deep/a.md", "old text");
  // The test makes neither notes nor notes/deep, so the restore has to create both.
  EXPECT_TRUE(ok("versions_restore", local(id, {{"kind", "file"}, {"path", "notes/deep/a.md"}})).is_null());
  EXPECT_EQ(read_file(workspace() / "notes/deep/a.md"), "old text");
  // Nothing was replaced, so there was no text to keep.
  EXPECT_EQ(copies("restore"), 0);
}

TEST_F(VersionRestoreTest, AFileIsReplacedAfterItsTextIsKeptAndKeepsItsMode) {
  const auto id = keep_file_copy(kPersonal, "a.md", "old text");
  fs::create_directories(workspace());
  // The live text must differ from the version to show which one ends up where. The mode set next,
  // 0640, is not the 0644 that a new file opened with 0666 gets under umask 022, so a lost mode
  // would be noticed there.
  write_file_atomic(workspace() / "a.md", "today's text");
  ::chmod((workspace() / "a.md").c_str(), 0640);

  ok("versions_restore", local(id, {{"kind", "file"}, {"path", "a.md"}}));
  EXPECT_EQ(read_file(workspace() / "a.md"), "old text");
  EXPECT_EQ(query_text("SELECT content FROM versions WHERE reason = 'restore'"), "today's text");
  struct stat st {};
  ASSERT_EQ(::stat((workspace() / "a.md").c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // the temporary is gone: nothing beside the file
  EXPECT_EQ(names_in(workspace()), std::vector<std::string>{"a.md"});
}

TEST_F(VersionRestoreTest, ARecordComesBackWithItsTimestampSetToNow) {
  sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content, updated_at) "
      "VALUES ('n1', 'org-1', 'fact', 'Old title', 'x', '2020-01-01T00:00:00.000Z')");
  // The snapshot has to come before the UPDATE below, or it would hold the new title.
  ASSERT_EQ(ok("versions_snapshot_record", {{"org_id", kPersonal}, {"table", "kb_nodes"}, {"record_id", "n1"}}), true);
  const auto id = *query_text("SELECT id FROM versions WHERE record_id = 'n1'");
  sql("UPDATE kb_nodes SET title = 'New title' WHERE id = 'n1'");
  // Moving the clock tells the time of the restore apart from both the stored 2020 value and the
  // time of the snapshot.
  t.clock->advance(std::chrono::minutes(5));

  ok("versions_restore", local(id, {{"kind", "record"}, {"table", "kb_nodes"}, {"record_id", "n1"}}));
  EXPECT_EQ(query_text("SELECT title FROM kb_nodes WHERE id = 'n1'"), "Old title");
  EXPECT_EQ(query_text("SELECT updated_at FROM kb_nodes WHERE id = 'n1'"), format_iso_millis(t.clock->now()));
  // the state it replaced is kept, so the restore can be undone
  auto replaced = Json::parse(*query_text("SELECT content FROM versions WHERE reason = 'restore'"));
  EXPECT_EQ(replaced["title"], "New title");
}

TEST_F(VersionRestoreTest, ARecordOfATableWithoutTimestampIsWrittenAsStored) {
  sql("INSERT INTO investigations (id, org_id, title, created_by) VALUES ('i1', 'org-1', 'Case', 'user-1');"
      "INSERT INTO investigation_links (investigation_id, entity_type, entity_id, link_role) "
      "VALUES ('i1', 'kb_node', 'n1', 'evidence');");
  // The record id joins the row's four identifying values with "|", in the order investigation,
  // entity type, entity id, role.
  const Json target = {{"kind", "record"}, {"table", "investigation_links"}, {"record_id", "i1|kb_node|n1|evidence"}};
  ASSERT_EQ(ok("versions_snapshot_record", {{"org_id", kPersonal}, {"table", "investigation_links"},
                                            {"record_id", "i1|kb_node|n1|evidence"}, {"reason", "user"}}),
            true);
  const auto id = *query_text("SELECT id FROM versions WHERE reason = 'user'");
  // With the row gone, the restore has to insert it again; updating an existing row would not be
  // enough.
  sql("DELETE FROM investigation_links");

  ok("versions_restore", local(id, target));
  EXPECT_EQ(query_text("SELECT link_role FROM investigation_links WHERE entity_id = 'n1'"), "evidence");
  // The text holds the row's four columns and no timestamp, with the keys in alphabetical order.
  EXPECT_EQ(ok("versions_content", local(id, target)),
            R"({"entity_id":"n1","entity_type":"kb_node","investigation_id":"i1","link_role":"evidence"})");
}

TEST_F(VersionRestoreTest, WhatCannotBeRestoredIsRefusedBeforeAnythingChanges) {
  // The last case sends this file version's id with a record target. It gets as far as parsing the
  // text, and "old" fails as JSON at its first character.
  const auto id = keep_file_copy(kPersonal, "a.md", "old");
  const auto commit_id = repo().commit({{"workspace/a.md", "committed"}});

  struct Case {
    const char* story;
    Json args;
    const char* refusal;
  };
  // An unknown kind is answered differently by source: "Unknown kind" for a local version, "Say
  // which file or record" for one from the repository.
  const std::vector<Case> cases = {
      {"a local version of another kind", local(id, {{"kind", "folder"}, {"path", "a.md"}}), "Unknown kind"},
      {"a repository version of another kind",
       {{"org_id", kPersonal}, {"source", "sync"}, {"id", commit_id}, {"kind", "folder"}, {"path", "a.md"}},
       "Say which file or record"},
      {"a file without its path", local(id, {{"kind", "file"}}), "Say which file"},
      {"a record without its id", local(id, {{"kind", "record"}, {"table", "kb_nodes"}}), "Say which record"},
      {"a record of a table that is not synced",
       local(id, {{"kind", "record"}, {"table", "users"}, {"record_id", "user-1"}}), "Unknown table"},
      {"a record text that is not an object",
       local(id, {{"kind", "record"}, {"table", "kb_nodes"}, {"record_id", "n1"}}),
       "JSON error: expected value at line 1 column 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    EXPECT_EQ(error("versions_restore", c.args), c.refusal);
  }
  EXPECT_FALSE(fs::exists(workspace() / "a.md"));
  EXPECT_EQ(copies("restore"), 0);
}

TEST_F(VersionRestoreTest, APathOrSpaceThatLeavesItsFolderIsNotAWorkspacePath) {
  struct Case {
    const char* space;
    const char* path;
  };
  const std::vector<Case> cases = {
      {"a/b", "x.md"}, {"..", "x.md"}, {"", "x.md"}, {"org-1", "../x"}, {"org-1", "notes/../../x"},
      {"org-1", "/etc/x"}, {"org-1", "notes//x"}, {"org-1", "c:x"}, {"org-1", "a\\b"}, {"org-1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.space) + " " + c.path);
    // The row is inserted with plain SQL, so the bad path is already in the table and the restore
    // itself has to refuse it.
    run("INSERT INTO versions (id, org_id, kind, path, reason, content) VALUES ('v', ?1, 'file', ?2, 'user', 'x')",
        {db::Value(c.space), db::Value(c.path)});
    EXPECT_EQ(error("versions_restore", local("v", {{"kind", "file"}, {"path", c.path}}, c.space)),
              "Not a workspace path");
    // Every round uses the id 'v' again, so the row must go before the next insert.
    sql("DELETE FROM versions");
  }
  EXPECT_FALSE(fs::exists(t.data_dir / "x"));
  // From workspace/org-1, both ../x and notes/../../x lead to workspace/x, where a write that
  // followed them would land.
  EXPECT_FALSE(fs::exists(t.data_dir / "workspace" / "x"));
}

TEST_F(VersionRestoreTest, ALinkInTheSpaceCannotCarryTheWriteOutside) {
  const fs::path outside = t.root->path() / "outside";
  fs::create_directories(outside);
  fs::create_directories(workspace() / "real");
  fs::create_symlink(outside, workspace() / "out");                     // a folder elsewhere
  fs::create_symlink(outside / "planted.md", workspace() / "note.md");  // a file that does not exist yet
  // Seen from real, the three steps up pass org-1 and workspace and end in the data folder, so
  // real/up/x.md would become x.md there. That is the file looked for after the loop.
  fs::create_symlink("../../..", workspace() / "real" / "up");          // relative, up past the space
  fs::create_symlink("real", workspace() / "alias");                    // stays inside the space

  // note.md is a dangling link: a check that follows it finds no file, yet creating a file through
  // it would make planted.md in the outside folder.
  for (const char* path : {"out/x.md", "note.md", "real/up/x.md"}) {
    SCOPED_TRACE(path);
    const auto id = keep_file_copy(kPersonal, path, "restored");
    EXPECT_EQ(error("versions_restore", local(id, {{"kind", "file"}, {"path", path}})), "Not a workspace path");
  }
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_FALSE(fs::exists(t.data_dir / "x.md"));

  // a link that stays inside is followed to where it leads
  const auto id = keep_file_copy(kPersonal, "alias/kept.md", "restored");
  ok("versions_restore", local(id, {{"kind", "file"}, {"path", "alias/kept.md"}}));
  EXPECT_EQ(read_file(workspace() / "real" / "kept.md"), "restored");
  EXPECT_TRUE(fs::is_symlink(workspace() / "alias"));
}

}  // namespace
}  // namespace zelt
