/*
 * Builds local copies and repository commits at chosen times, then checks how versions_list merges
 * them into one list, newest first. Local copies are labelled by the reason they were taken,
 * commits by their author. A commit counts only if it adds or changes the file asked for.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "versions/versions_fixture.h"

namespace zelt {
namespace {

using testing::CommitAuthor;
using testing::kPersonal;
using testing::kTeam;

constexpr const char* kRecordFile = "records/kb_nodes/n1.json";

struct VersionHistoryTest : testing::VersionsFixture {
  const Json record = {{"org_id", kPersonal}, {"kind", "record"}, {"table", "kb_nodes"}, {"record_id", "n1"}};

  Json list(const Json& args) { return ok("versions_list", args); }
  std::vector<std::string> ids(const Json& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e["id"].get<std::string>());
    return out;
  }
  std::string record_file(int n) { return R"({"table":"kb_nodes","id":"n1","row":{"n":)" + std::to_string(n) + "}}"; }
  std::string machine_name() { return t.call("sync_machine").value["name"].get<std::string>(); }
};

TEST_F(VersionHistoryTest, LocalCopiesAreLabelledByWhyTheyWereTaken) {
  for (const char* reason : {"user", "agent", "restore"}) {
    keep_file_copy(kPersonal, "a.md", std::string("text before ") + reason, reason);
    // Without this second between them the copies would share one time and their order would not
    // be fixed.
    t.clock->advance(std::chrono::seconds(1));
  }
  const Json entries = list({{"org_id", kPersonal}, {"kind", "file"}, {"path", "a.md"}});
  ASSERT_EQ(entries.size(), 3u);
  std::vector<std::string> who;
  for (const auto& e : entries) {
    EXPECT_EQ(e["source"], "local");
    who.push_back(e["who"].get<std::string>());
  }
  EXPECT_EQ(who, (std::vector<std::string>{"before a restore", "before Zelt's edit", "you, on " + machine_name()}));
  const Json& newest = entries[0];
  // id and time are copied from the entry, as they are not known beforehand; the dump then pins
  // the other values and rules out further keys. Size 19 is 12 for "text before " and 7 for
  // "restore".
  EXPECT_EQ(newest.dump(), Json({{"source", "local"},
                                 {"id", newest["id"]},
                                 {"time", newest["time"]},
                                 {"who", "before a restore"},
                                 {"reason", "restore"},
                                 {"size", 19}})
                               .dump());
}

TEST_F(VersionHistoryTest, OnlyTheNewestHundredCommitsThatChangedTheRecordAreListed) {
  std::vector<std::string> commits;
  // Commits lie a minute apart, so the last is 60 * 149 = 8940 s, or 2 h 29 min, after 22:13:20 on
  // 14 November: 00:42:20 the next day. The newest 100 of numbers 0 to 149 are 149 down to 50.
  for (int i = 0; i < 150; ++i)
    commits.push_back(repo().commit({{kRecordFile, record_file(i)}}, {.time = 1'700'000'000 + 60 * i}));
  const Json entries = list(record);
  ASSERT_EQ(entries.size(), 100u);
  EXPECT_EQ(entries.front()["id"], commits[149]);
  EXPECT_EQ(entries.back()["id"], commits[50]);
  EXPECT_EQ(entries.front()["time"], "2023-11-15T00:42:20Z");
  EXPECT_EQ(entries.front()["reason"], "sync");
  // A commit's size is that of the whole record file, not just its row.
  EXPECT_EQ(entries.front()["size"], record_file(149).size());
}

TEST_F(VersionHistoryTest, ACommitCountsWhenItAddsOrChangesThePathNotWhenItDeletesOrPassesItBy) {
  auto at = [](int minute) { return CommitAuthor{.time = 1'700'000'000 + 60 * minute}; };
  repo().commit({{"records/kb_nodes/other.json", "{}"}}, at(0));
  const auto added = repo().commit({{kRecordFile, record_file(1)}}, at(1));
  repo().commit({{"records/kb_nodes/other.json", "{\"x\":1}"}}, at(2));
  const auto changed = repo().commit({{kRecordFile, record_file(2)}}, at(3));
  repo().commit({{kRecordFile, std::nullopt}}, at(4));
  // The text equals that of minute 3, but the commit before this one has no such file, so it
  // counts as an addition.
  const auto again = repo().commit({{kRecordFile, record_file(2)}}, at(5));  // made anew after its deletion
  EXPECT_EQ(ids(list(record)), (std::vector<std::string>{again, changed, added}));
}

TEST_F(VersionHistoryTest, TheSyncsPrefixIsTakenOffTheAuthorsName) {
  struct Case {
    const char* author;
    const char* who;
  };
  // The prefix is removed as often as it is repeated, but only at the start of the name; a name
  // that is not UTF-8 gives an empty one.
  const std::vector<Case> cases = {
      {"Zelt on Zelt on Lab PC", "Lab PC"}, {"Zelt on Lab PC", "Lab PC"}, {"Ada", "Ada"}, {"Ada Zelt on x", "Ada Zelt on x"},
      {"caf\xe9", ""},
  };
  int minute = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.author);
    repo().commit({{kRecordFile, record_file(minute)}}, {.name = c.author, .time = 1'700'000'000 + 60 * ++minute});
    EXPECT_EQ(list(record)[0]["who"], c.who);
  }
}

TEST_F(VersionHistoryTest, WithoutARepositoryOrCommitsTheLocalCopiesAloneAreListed) {
  keep_file_copy(kPersonal, "a.md", "mine");
  // The same path in two spaces: each list below must show only its own space's copy.
  keep_file_copy(kTeam, "a.md", "team copy");
  // no sync folder for the team space
  EXPECT_EQ(list({{"org_id", kTeam}, {"kind", "file"}, {"path", "a.md"}}).size(), 1u);
  // a personal repository without commits
  repo();
  const Json entries = list({{"org_id", kPersonal}, {"kind", "file"}, {"path", "a.md"}});
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["source"], "local");
}

TEST_F(VersionHistoryTest, ACommitComesBeforeALocalCopyOfTheSameSecond) {
  t.clock->set(std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000)));
  // There is no record yet, so there is nothing to copy and the answer is false.
  ASSERT_EQ(ok("versions_snapshot_record", {{"org_id", kPersonal}, {"table", "kb_nodes"}, {"record_id", "n1"}}), false);
  sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n1', 'org-1', 'fact', 'A', '')");
  ASSERT_EQ(ok("versions_snapshot_record", {{"org_id", kPersonal}, {"table", "kb_nodes"}, {"record_id", "n1"}}), true);
  // The offset of 120 minutes must not shift the listed time, which is given in UTC.
  const auto commit = repo().commit({{kRecordFile, record_file(1)}}, {.time = 1'700'000'000, .offset_minutes = 120});
  const Json entries = list(record);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["id"], commit);
  EXPECT_EQ(entries[0]["time"], "2023-11-14T22:13:20Z");
  EXPECT_EQ(entries[1]["time"], "2023-11-14T22:13:20.000Z");
  EXPECT_EQ(entries[1]["who"], "before Zelt's edit");
}

TEST_F(VersionHistoryTest, ARecordWithoutItsIdMatchesOnlyCopiesWithoutOne) {
  // This commit is for n1, and must stay out of a list asked for without a record id.
  repo().commit({{kRecordFile, record_file(1)}});
  // taken_at reuses the id as text, so newest first means reverse alphabetical order: no-id before
  // empty-id. with-id would lead the list if it matched.
  for (const auto& [id, record_id] : std::vector<std::pair<const char*, db::Value>>{
           {"no-id", db::Value()}, {"empty-id", db::Value("")}, {"with-id", db::Value("n1")}})
    run("INSERT INTO versions (id, org_id, kind, table_name, record_id, reason, content, taken_at) "
        "VALUES (?1, 'org-1', 'record', 'kb_nodes', ?2, 'agent', '{}', ?1)",
        {db::Value(id), record_id});
  EXPECT_EQ(ids(list({{"org_id", kPersonal}, {"kind", "record"}, {"table", "kb_nodes"}})),
            (std::vector<std::string>{"no-id", "empty-id"}));
}

}  // namespace
}  // namespace zelt
