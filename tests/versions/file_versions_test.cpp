/*
 * Checks when a copy of a file's text is stored in the versions table: a repeat of the newest text
 * is refused, and a user's copy is also held back when it comes too soon after the newest. The
 * clock is moved by hand, so the time rules need no waiting. The first two tests call the snapshot
 * function on an open connection; the last two use the call that takes the core and gets at the
 * database itself.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <latch>
#include <thread>

#include "core/db/slot.h"
#include "core/time.h"
#include "support/test_core.h"
#include "versions/file_versions.h"

namespace zelt {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct Snapshot {
  milliseconds after;  // moves the clock before the copy
  const char* reason;
  const char* text;
  bool stored;
};

struct SnapshotCase {
  const char* story;
  std::vector<Snapshot> steps;
};

struct FileVersionsTest : ::testing::Test {
  testing::TestCore t;
  void SetUp() override { t.setup(); }

  // Space and path are fixed, so successive copies are judged against each other; the result tells
  // whether a row was stored.
  bool snapshot(const char* reason, const char* text) {
    return db::with_database(t->database(), [&](db::Connection& c) {
      return versions::snapshot_file_version(c, *t.clock, "org-1", "notes/a.md", text, reason);
    });
  }
  // where is pasted into the SQL as it stands; the default 1 is true for every row.
  std::int64_t count(const std::string& where = "1") {
    return db::with_database(t->database(), [&](db::Connection& c) {
      return *c.query_int("SELECT count(*) FROM versions WHERE " + where);
    });
  }
};

TEST_F(FileVersionsTest, OrdinaryEditsKeepOneCopyAMinuteAndEqualTextNeverTwice) {
  const std::vector<SnapshotCase> cases = {
      {"a user's copy 30 s after the newest stores nothing",
       {{milliseconds(0), "user", "a", true}, {seconds(30), "user", "b", false}}},
      {"a user's copy 61 s after the newest stores one",
       {{milliseconds(0), "user", "a", true}, {seconds(61), "user", "b", true}}},
      {"the assistant's copy 5 s after stores one", {{milliseconds(0), "user", "a", true}, {seconds(5), "agent", "b", true}}},
      {"the assistant's copy of the same text stores nothing",
       {{milliseconds(0), "user", "a", true}, {seconds(5), "agent", "a", false}}},
      {"a copy before a restore is not held back by time",
       {{milliseconds(0), "user", "a", true}, {seconds(1), "restore", "b", true}}},
      {"equal text is never stored twice, whatever the reason",
       {{milliseconds(0), "restore", "a", true},
        {seconds(120), "user", "a", false},
        {seconds(1), "agent", "a", false},
        {seconds(1), "restore", "a", false}}},
      {"a newest copy stamped 10 s ahead holds a user's copy back, not the assistant's",
       {{seconds(10), "agent", "a", true}, {seconds(-10), "user", "b", false}, {milliseconds(0), "agent", "b", true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    // The clock runs on from case to case, so the table is emptied to leave no earlier copy to
    // compare with.
    db::with_database(t->database(), [](db::Connection& conn) { conn.run("DELETE FROM versions"); });
    int stored = 0;
    for (const auto& step : c.steps) {
      // The step may be negative: in the last case +10 s, a copy, then -10 s leaves the newest
      // copy 10 s in the future.
      t.clock->advance(step.after);
      EXPECT_EQ(snapshot(step.reason, step.text), step.stored) << step.reason << " " << step.text;
      stored += step.stored ? 1 : 0;
    }
    // The number of rows must agree with the answers, so a call cannot report a copy it did not
    // write.
    EXPECT_EQ(count(), stored);
  }
}

TEST_F(FileVersionsTest, ACopyIsAFileRowWithoutMachineWithItsByteSizeAndTheClocksTime) {
  ASSERT_TRUE(db::with_database(t->database(), [&](db::Connection& c) {
    return versions::snapshot_file_version(c, *t.clock, "org-1", "notes/ä.md", "süß", "user");
  }));
  auto row = db::with_database(t->database(), [](db::Connection& c) {
    auto st = c.prepare("SELECT kind, path, reason, machine IS NULL, content, size, taken_at, length(id) FROM versions");
    EXPECT_TRUE(st.step());
    return std::vector<std::string>{st.text(0), st.text(1), st.text(2), st.text(3),
                                    st.text(4), st.text(5), st.text(6), st.text(7)};
  });
  // Size counts bytes, not characters: in UTF-8 "süß" is 1 + 2 + 2 = 5. The "1" is the result of
  // machine IS NULL, and 36 is the length of a UUID in text form.
  EXPECT_EQ(row, (std::vector<std::string>{"file", "notes/ä.md", "user", "1", "süß", "5",
                                           format_iso_millis(t.clock->now()), "36"}));
}

TEST_F(FileVersionsTest, TwoWritesAtOnceKeepBothAssistantCopiesButOneUserCopy) {
  for (const char* reason : {"agent", "user"}) {
    SCOPED_TRACE(reason);
    db::with_database(t->database(), [](db::Connection& c) { c.run("DELETE FROM versions"); });
    std::latch start(2);
    auto write = [&](const char* text) {
      // Neither thread goes on until both have arrived, which brings the two writes close
      // together.
      start.arrive_and_wait();
      versions::snapshot_file_before_write(*t, "org-1", "notes/a.md", text, reason);
    };
    std::thread first(write, "first text");
    std::thread second(write, "second text");
    first.join();
    second.join();
    // Which text is stored first is left open, so only the count is checked. The test clock is not
    // moved, so whichever user copy comes second is 0 s after the newest and is held back.
    EXPECT_EQ(count(), std::string(reason) == "agent" ? 2 : 1);
  }
}

TEST(FileVersionsWithoutDatabase, ACopyBeforeAWriteNeedsTheDatabase) {
  testing::TestCore t;  // not set up: no connection in the slot
  try {
    versions::snapshot_file_before_write(*t, "org-1", "a.md", "old", "user");
    FAIL() << "stored without a database";
  } catch (const AppError& e) {
    EXPECT_EQ(e.display(), "Database error: DB not initialized");
  }
}

}  // namespace
}  // namespace zelt
