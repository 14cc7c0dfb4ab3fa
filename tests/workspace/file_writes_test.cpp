/*
 * Writes workspace files through ws_write, ws_write_binary and ws_mkdir, then compares the disk
 * and the versions table with what is expected. A text write that replaces different UTF-8 text in
 * a space folder first stores the old text as a version, filed under the space and the path inside
 * it; a binary write stores none. The tests also cover concurrent writers, links, file modes,
 * leftover temporaries and the exact messages for arguments of the wrong shape.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "command_table/calls.h"
#include "workspace/workspace_fixture.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

struct FileWritesTest : testing::WorkspaceFixture {
  struct Version {
    std::string org_id, path, reason, content;
    // The defaulted comparison covers all four fields, so a version filed with the wrong reason
    // fails a test just as wrong content does.
    bool operator==(const Version&) const = default;
  };
  // Ordering by rowid gives the versions in the order they were inserted.
  std::vector<Version> versions_of(const std::string& space, const std::string& path) {
    std::vector<Version> out;
    db::with_database(t->database(), [&](db::Connection& c) {
      c.for_each("SELECT org_id, path, reason, content FROM versions WHERE org_id = ?1 AND path = ?2 ORDER BY rowid",
                 {db::Value(space), db::Value(path)}, [&](db::Statement& row) {
                   out.push_back({row.required_text(0), row.required_text(1), row.required_text(2),
                                  row.required_text(3)});
                 });
    });
    return out;
  }
  std::int64_t version_count() { return *query_int("SELECT count(*) FROM versions"); }
};

TEST_F(FileWritesTest, OnlyADifferentUtf8TextInASpaceFolderIsKeptBeforeItIsReplaced) {
  struct Case {
    const char* story;
    const char* path;          // as the page sends it
    const char* old_bytes;     // nullptr: no file yet
    const char* content;
    const char* reason;        // nullptr: absent
    std::vector<Version> kept;
  };
  // A missing reason is stored as "user". The last case replaces bytes that are not valid UTF-8:
  // the write succeeds, but the old content is not kept.
  const Case cases[] = {
      {"different text in a space folder", "org-1/notes/a.md", "old", "new", nullptr,
       {{"org-1", "notes/a.md", "user", "old"}}},
      {"the assistant's write keeps its reason", "org-1/b.md", "before", "after", "agent",
       {{"org-1", "b.md", "agent", "before"}}},
      {"the same text again", "org-1/same.md", "same", "same", nullptr, {}},
      {"a new file", "org-1/new.md", nullptr, "first", "agent", {}},
      {"a file directly in the root", "loose.md", "old", "new", nullptr, {}},
      {"an old file that is not UTF-8", "org-1/latin1.txt", "caf\xE9", "café", nullptr, {}},
  };
  for (const auto& c : cases) {
    if (c.old_bytes) put(c.path, c.old_bytes);
    Json args = {{"path", c.path}, {"content", c.content}};
    if (c.reason) args["reason"] = c.reason;
    EXPECT_EQ(ok("ws_write", args), nullptr) << c.story;
    EXPECT_EQ(text_of(c.path), c.content) << c.story;
    const std::string path = c.path;
    // The first slash divides space from path: org-1/notes/a.md gives org-1 and notes/a.md.
    // loose.md has no slash, so it is looked up under an empty space.
    const auto slash = path.find('/');
    const std::string space = slash == std::string::npos ? "" : path.substr(0, slash);
    const std::string rest = slash == std::string::npos ? path : path.substr(slash + 1);
    EXPECT_EQ(versions_of(space, rest), c.kept) << c.story;
  }
  // The total also catches a version filed under a space or path that the loop did not ask for.
  EXPECT_EQ(version_count(), 2);
}

// Eight writes at once with reason "agent", which time never holds back: each
// replaced text must reach the history, whichever write comes last.
TEST_F(FileWritesTest, WritesAtOnceEachKeepTheTextTheyReplace) {
  put("org-1/race.md", "t0");
  constexpr int kWriters = 8;
  // The latch holds each thread until all eight have arrived, so that the writes overlap as much
  // as possible.
  std::latch start(kWriters);
  std::vector<std::thread> writers;
  // The vector has its full size before any thread starts, and each thread fills only its own
  // slot, so no lock is needed.
  std::vector<Answer> answers(kWriters);
  for (int i = 1; i <= kWriters; ++i)
    writers.emplace_back([&, i] {
      start.arrive_and_wait();
      answers[i - 1] = call_sync(*t, "ws_write",
                                 Json{{"args", {{"path", "org-1/race.md"}, {"content", "t" + std::to_string(i)},
                                                {"reason", "agent"}}}});
    });
  // The answers, the file and the versions may be read only after every writer has been joined.
  for (auto& w : writers) w.join();
  for (const auto& a : answers) EXPECT_TRUE(a.ok) << a.value;
  const std::string final_text = text_of("org-1/race.md");
  std::set<std::string> expected;
  // Nine texts exist, t0 to t8, and the one left in the file has not been replaced. If t3 is
  // written last, the history must hold t0 to t2 and t4 to t8.
  for (int i = 0; i <= kWriters; ++i)
    if ("t" + std::to_string(i) != final_text) expected.insert("t" + std::to_string(i));
  // A set is used because the order of the writes changes from run to run.
  std::set<std::string> kept;
  for (const auto& v : versions_of("org-1", "race.md")) kept.insert(v.content);
  EXPECT_EQ(kept, expected);
  EXPECT_EQ(names_below(root() / "org-1"), (std::set<std::string>{"race.md"})) << "no temporary file is left";
}

TEST_F(FileWritesTest, WritesReplaceTheFileWholeKeepItsModeAndGoThroughALinkInside) {
  put("org-1/private.md", "old");
  fs::permissions(root() / "org-1/private.md", fs::perms::owner_read | fs::perms::owner_write);
  // The link and its target lie in the same folder of the space, so writing through it is allowed.
  link("org-1/alias.md", "private.md");
  EXPECT_EQ(ok("ws_write", {{"path", "org-1/alias.md"}, {"content", "through the link"}}), nullptr);
  EXPECT_EQ(text_of("org-1/private.md"), "through the link");
  EXPECT_TRUE(fs::is_symlink(root() / "org-1/alias.md")) << "the link stays a link";
  // The owner-only mode set before the write has to survive it, although the write was addressed
  // to the link.
  EXPECT_EQ(fs::status(root() / "org-1/private.md").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(versions_of("org-1", "alias.md"), (std::vector<Version>{{"org-1", "alias.md", "user", "old"}}))
      << "the version is the path the page named";

  EXPECT_EQ(ok("ws_write_binary", {{"path", "org-1/deep/er/pic.bin"}, {"data", {0, 1, 255}}}), nullptr);
  // The explicit length keeps the leading zero byte in the expected string.
  EXPECT_EQ(text_of("org-1/deep/er/pic.bin"), std::string("\x00\x01\xff", 3));
  EXPECT_EQ(ok("ws_write_binary", {{"path", "org-1/deep/er/pic.bin"}, {"data", {2}}}), nullptr);
  EXPECT_EQ(text_of("org-1/deep/er/pic.bin"), "\x02");
  EXPECT_EQ(versions_of("org-1", "deep/er/pic.bin"), std::vector<Version>{}) << "bytes keep no version";
  // umask can only be read by setting it, so it is set to 0 and put back at once. It belongs to
  // the whole process, and no other thread of this test is running here.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // A newly made file gets 0666 less the umask, for example 0644 under 022, and the second write
  // has not changed that.
  EXPECT_EQ(static_cast<mode_t>(fs::status(root() / "org-1/deep/er/pic.bin").permissions()), 0666 & ~mask);

  EXPECT_EQ(ok("ws_mkdir", {{"path", "org-1/deep/er"}}), nullptr) << "an existing folder is fine";
  EXPECT_EQ(ok("ws_mkdir", {{"path", "org-1/x/y/z"}}), nullptr);
  EXPECT_TRUE(fs::is_directory(root() / "org-1/x/y/z"));
  // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
  // system's own wording open.
  EXPECT_EQ(error("ws_mkdir", {{"path", "org-1/private.md"}}).rfind("IO error: ", 0), 0u);
  EXPECT_EQ(error("ws_write", {{"path", "org-1/x", }, {"content", "a folder is in the way"}}).rfind("IO error: ", 0), 0u);
  EXPECT_EQ(names_below(root() / "org-1"),
            (std::set<std::string>{"private.md", "alias.md", "deep", "deep/er", "deep/er/pic.bin", "x", "x/y",
                                   "x/y/z"}))
      << "no temporary file is left, after a failed write either";
}

TEST_F(FileWritesTest, TheBinaryWriteTakesOnlyAnArrayOfBytes) {
  const auto invalid = [](const std::string& message) {
    return "invalid args `args` for command `ws_write_binary`: " + message;
  };
  EXPECT_EQ(error("ws_write_binary", {{"path", "org-1/a.bin"}, {"data", "AQI="}}),
            invalid("invalid type: string \"AQI=\", expected a sequence"));
  // 256 is one more than a byte can hold; it is refused, not wrapped round to 0.
  EXPECT_EQ(error("ws_write_binary", {{"path", "org-1/a.bin"}, {"data", {1, 256}}}),
            invalid("invalid value: integer `256`, expected u8"));
  EXPECT_EQ(error("ws_write_binary", {{"path", "org-1/a.bin"}}), invalid("missing field `data`"));
  EXPECT_EQ(error("ws_write", {{"path", "org-1/a.md"}}),
            "invalid args `args` for command `ws_write`: missing field `content`");
  // Arguments may also come as an array, read by position as path, content and reason; the null
  // stands for no reason.
  EXPECT_EQ(t.call("ws_write", R"({"args":["org-1/arr.md","by position",null]})").ok, true);
  EXPECT_EQ(text_of("org-1/arr.md"), "by position");
  // The refused calls left no file behind, not even an empty one.
  EXPECT_FALSE(fs::exists(root() / "org-1/a.bin"));
}

}  // namespace
}  // namespace zelt
