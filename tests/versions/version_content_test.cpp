/*
 * Checks versions_content, which answers the text of one kept version. A local copy is looked up
 * by id and space; a sync version is read from a commit in the space's repository, by file path or
 * by table and record id. The cases cover both sources and the sentences given when there is
 * nothing to answer.
 */
#include <gtest/gtest.h>

#include "versions/versions_fixture.h"

namespace zelt {
namespace {

using testing::kForeignTeam;
using testing::kPersonal;
using testing::kTeam;

struct VersionContentTest : testing::VersionsFixture {
  // Despite its name this gives the refusal, so it is for calls that must fail.
  std::string content(const Json& args) { return error("versions_content", args); }
  Json sync_args(const std::string& commit, const Json& target) {
    Json args = {{"org_id", kPersonal}, {"source", "sync"}, {"id", commit}};
    args.update(target);
    return args;
  }
};

TEST_F(VersionContentTest, ALocalCopyIsFoundByIdAndSpaceAlone) {
  const auto id = keep_file_copy(kPersonal, "notes/a.md", "kept text");
  // kind and path take no part in finding a local copy
  EXPECT_EQ(ok("versions_content", {{"org_id", kPersonal}, {"source", "local"}, {"id", id}, {"kind", "record"}}),
            "kept text");
  // Kind and path are right here, but the copy belongs to the personal space, so asking for it in
  // the team space finds nothing.
  EXPECT_EQ(content({{"org_id", kTeam}, {"source", "local"}, {"id", id}, {"kind", "file"}, {"path", "notes/a.md"}}),
            "Not found: That version is no longer kept");
}

TEST_F(VersionContentTest, ARepositoryVersionIsReadFromItsCommit) {
  // The record id n|1 is stored under n_1.json. The byte E9 alone is not valid UTF-8, so it comes
  // back as U+FFFD, the three bytes EF BF BD.
  const std::string commit = repo().commit({
      {"records/kb_nodes/n_1.json", R"({"table":"kb_nodes","id":"n|1","row":{"title":"Seal","id":"n|1","n":2}})"},
      {"records/kb_nodes/bare.json", R"({"table":"kb_nodes","id":"bare"})"},
      {"workspace/notes/latin1.md", std::string("caf\xe9 ok", 7)},
      {"workspace/notes/plain.md", "plain text"},
  });
  struct Case {
    const char* story;
    Json target;
    std::string answer;  // the text, or the refusal
  };
  // The row's keys come back sorted: title, id, n in the file become id, n, title.
  const std::vector<Case> cases = {
      {"a record answers its row as compact JSON", {{"kind", "record"}, {"table", "kb_nodes"}, {"record_id", "n|1"}},
       R"({"id":"n|1","n":2,"title":"Seal"})"},
      {"a record file without a row answers null", {{"kind", "record"}, {"table", "kb_nodes"}, {"record_id", "bare"}},
       "null"},
      {"a file answers its text", {{"kind", "file"}, {"path", "notes/plain.md"}}, "plain text"},
      {"a file that is not UTF-8 answers U+FFFD for each bad sequence", {{"kind", "file"}, {"path", "notes/latin1.md"}},
       "caf\xef\xbf\xbd ok"},
      {"a path the commit lacks", {{"kind", "file"}, {"path", "notes/gone.md"}}, "Not found: That version has no such file"},
      {"a record without its id", {{"kind", "record"}, {"table", "kb_nodes"}}, "Say which file or record"},
      {"another kind", {{"kind", "folder"}, {"path", "notes"}}, "Say which file or record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    // Text and refusal both arrive as a string in value, so one comparison serves both kinds of
    // case.
    Answer a = call("versions_content", sync_args(commit, c.target));
    EXPECT_EQ(a.value.get<std::string>(), c.answer);
  }
}

TEST_F(VersionContentTest, AnUnusableCommitIdAnswersGitsOwnSentence) {
  repo().commit({{"workspace/a.md", "a"}});
  const Json file = {{"kind", "file"}, {"path", "a.md"}};
  // The ids fail in three ways: not hexadecimal, 41 digits where a SHA-1 id has 40, and 40 valid
  // digits that match no object.
  EXPECT_EQ(content(sync_args("not-a-commit", file)), "unable to parse OID - contains invalid characters");
  EXPECT_EQ(content(sync_args(std::string(41, 'a'), file)), "unable to parse OID - too long");
  EXPECT_EQ(content(sync_args(std::string(40, 'a'), file)),
            "object not found - no match for id (aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa)");
}

TEST_F(VersionContentTest, ARepositoryVersionOfAnotherPersonsSpaceIsNotRead) {
  // The commit really exists in the foreign space's folder, so the refusal comes from whose space
  // it is, not from a missing version.
  testing::TestRepository foreign(t.data_dir / "sync" / "spaces" / kForeignTeam / "repo");
  const auto commit = foreign.commit({{"workspace/a.md", "theirs"}});
  EXPECT_EQ(content({{"org_id", kForeignTeam}, {"source", "sync"}, {"id", commit}, {"kind", "file"}, {"path", "a.md"}}),
            "That version is in another space's repository.");
}

}  // namespace
}  // namespace zelt
