// The incremental index of a space's notes, over the real schema with a scripted embedder.
#include "workspace/index/index_update.h"

#include <gtest/gtest.h>

#include <chrono>
#include <latch>
#include <mutex>
#include <thread>

#include "workspace/index/index_candidates.h"
#include "workspace/index/index_fixture.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using testing::IndexFixture;
using testing::kPersonal;

// Checks that updating a space's index keeps its stored chunks in step with the note files on
// disk. A test writes, changes or removes files, runs the update for the whole space or for named
// paths, and compares the answer's counts of files, chunks and removals with the rows left in the
// database. The scripted embedder records its calls, showing what was embedded and in which
// batches. Files, rows and recorded calls carry over from one update to the next within a test, so
// the order of steps matters. The last test runs updates on several threads to check that they
// queue.
struct IndexUpdateTest : IndexFixture {};

TEST_F(IndexUpdateTest, AnIdThatCannotNameOneSpaceFolderIsRefusedBeforeAnythingIsRead) {
  note("notes/a.md", "# A\ntext");
  // The last id is built with an explicit length of 7 because it holds a zero byte; without the
  // length the string would end there and become the valid id org-1.
  for (const std::string& id :
       std::vector<std::string>{"", "..", "a..b", "a/b", "a\\b", ".", std::string("org-1\0x", 7)}) {
    EXPECT_EQ(error("workspace_index_update", Json{{"org_id", id}}), "Invalid account") << id;
    EXPECT_EQ(error("workspace_index_update", Json{{"org_id", id}, {"paths", Json::array({"notes/a.md"})}}),
              "Invalid account")
        << id;
  }
  // No embedder call and no row means the refusal came before any work, both with and without a
  // list of paths.
  EXPECT_TRUE(embedder->calls().empty());
  EXPECT_EQ(query_int("SELECT count(*) FROM workspace_chunks"), 0);
}

TEST_F(IndexUpdateTest, TheRecordNeedsItsSpaceAndMayComeAsAnArray) {
  EXPECT_EQ(error("workspace_index_update", Json::object()),
            "invalid args `args` for command `workspace_index_update`: missing field `org_id`");
  note("a.md", "hello");
  // In array form the space comes first and the paths second. Null paths mean the whole space,
  // which is why the note is indexed.
  EXPECT_EQ(update(Json::array({kPersonal, nullptr})), counts(1, 1, 0));
}

TEST_F(IndexUpdateTest, AWholeSpaceUpdateIndexesNotesAndASecondOneFindsNothingChangedButEmptyNotes) {
  note("notes/pump.md", "# Pumps\nThe pump seal leaks.\n# Valves\nCheck the valve.");
  note("notes/empty.md", "  \n\n");
  EXPECT_EQ(update_space(), counts(2, 2, 0));
  // The empty note yields no chunk and therefore no row that could record it as seen, so it counts
  // as a file again. The unchanged pump.md is skipped.
  EXPECT_EQ(update_space(), counts(1, 0, 0));
  const auto stored = rows();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].id, "org-1|notes/pump.md|0");
  EXPECT_EQ(stored[0].heading, "Pumps");
  EXPECT_EQ(stored[0].text, "The pump seal leaks.");
  EXPECT_EQ(stored[1].id, "org-1|notes/pump.md|1");
  EXPECT_EQ(stored[1].chunk_index, 1);
  EXPECT_EQ(stored[1].heading, "Valves");
  // Each chunk is embedded as its heading, a line break and its text.
  ASSERT_EQ(embedder->calls().size(), 1u);
  EXPECT_EQ(embedder->calls()[0],
            (std::vector<std::string>{"Pumps\nThe pump seal leaks.", "Valves\nCheck the valve."}));
}

TEST_F(IndexUpdateTest, AChangedNoteIsReplacedWholeAndItsOldWordsLeaveTheFullTextIndex) {
  auto fts = [&](const std::string& word) {
    return query_int("SELECT count(*) FROM workspace_chunks_fts WHERE workspace_chunks_fts MATCH ?1", {word});
  };
  note("a.md", "# One\nalpha\n# Two\nbeta");
  EXPECT_EQ(update_space(), counts(1, 2, 0));
  EXPECT_EQ(fts("alpha"), 1);
  // The new text is 17 bytes against the old 22, so the file size differs even if both writes fall
  // within the same millisecond.
  note("a.md", "gamma, now longer");
  EXPECT_EQ(update_space(), counts(1, 1, 0));
  // Stale words here would mean that the full-text table was not kept in step with the deleted
  // chunks. Note that two chunks were replaced by one, so overwriting by index alone would leave
  // beta behind.
  EXPECT_EQ(fts("alpha"), 0);
  EXPECT_EQ(fts("beta"), 0);
  EXPECT_EQ(fts("gamma"), 1);
  EXPECT_EQ(rows().size(), 1u);
  fs::remove(root() / kPersonal / "a.md");
  EXPECT_EQ(update_space(), counts(0, 0, 1));
  EXPECT_EQ(fts("gamma"), 0);
}

TEST_F(IndexUpdateTest, AMissingSpaceFolderRemovesAllItsRowsAndAnEmptyListChangesNothing) {
  note("a.md", "a");
  note("b/c.txt", "c");
  EXPECT_EQ(update_space(), counts(2, 2, 0));
  // An empty list names no path and does nothing, unlike a list that is left out, which means the
  // whole space.
  EXPECT_EQ(update_paths({}), counts(0, 0, 0));
  EXPECT_EQ(rows().size(), 2u);
  fs::remove_all(root() / kPersonal);
  EXPECT_EQ(update_space(), counts(0, 0, 2));
  EXPECT_TRUE(rows().empty());
  // The index never makes the folder.
  EXPECT_FALSE(fs::exists(root() / kPersonal));
}

TEST_F(IndexUpdateTest, RequestedPathsAreIndexedOrRemovedAndRefusedOnesIgnored) {
  note("keep.md", "keep");
  note("gone.md", "gone");
  note("big.md", "big");
  note("other.md", "other");
  EXPECT_EQ(update_space(), counts(4, 4, 0));
  fs::remove(root() / kPersonal / "gone.md");
  // One byte over the limit makes a note that was indexed before count as no longer indexable, so
  // its rows must go.
  note("big.md", std::string(workspace::kMaxIndexedFileBytes + 1, 'x'));
  note("keep.md", "kept, changed");
  // keep.md is indexed again as one file with one chunk; gone.md and big.md make the two removals.
  // The repeated gone.md adds nothing to the count.
  EXPECT_EQ(update_paths({"gone.md", "big.md", "keep.md", "gone.md"}), counts(1, 1, 2));
  EXPECT_EQ(indexed_paths(), (std::vector<std::string>{"keep.md", "other.md"}));
  // Paths that climb out, absolute ones and drive-letter ones are passed over;
  // paths that were not requested are never removed.
  EXPECT_EQ(update_paths({"../org-1/other.md", "/other.md", "\\other.md", "C:other.md", "c:x.md", ""}),
            counts(0, 0, 0));
  EXPECT_EQ(indexed_paths(), (std::vector<std::string>{"keep.md", "other.md"}));
  // A backslash becomes a slash and "./" stays, naming another index path.
  note("sub/x.md", "x");
  EXPECT_EQ(update_paths({"./sub/x.md"}), counts(1, 1, 0));
  EXPECT_EQ(indexed_paths(), (std::vector<std::string>{"./sub/x.md", "keep.md", "other.md"}));
}

TEST_F(IndexUpdateTest, OnlyNotesOfTheIndexedKindsAndSizesAreIndexed) {
  // The size limit is inclusive: a note of exactly kMaxIndexedFileBytes is indexed and one byte
  // more is not.
  note("exact.md", std::string(workspace::kMaxIndexedFileBytes, 'x'));
  note("over.md", std::string(workspace::kMaxIndexedFileBytes + 1, 'x'));
  for (const std::string name : {"UP.MD", "page.HTM", "deep/er/n.txt", "m.markdown", "p.html"}) note(name, "text");
  // These fail by an unlisted extension, by having none, or by a leading dot on the file or on a
  // folder above it.
  for (const std::string name : {"a.mdx", "README", ".hidden.md", ".hid/inner.md", "pic.png", "md"}) note(name, "text");
  update_space();
  // Rows come back in byte order of the path, so capitals precede small letters and p.html
  // precedes page.HTM.
  EXPECT_EQ(indexed_paths(),
            (std::vector<std::string>{"UP.MD", "deep/er/n.txt", "exact.md", "m.markdown", "p.html", "page.HTM"}));
  EXPECT_TRUE(workspace::is_indexable_file("a.Markdown"));
  EXPECT_FALSE(workspace::is_indexable_file(".md"));
  // The last extension decides, so an .md in the middle of a name does not count.
  EXPECT_FALSE(workspace::is_indexable_file("a.md.bak"));
}

TEST_F(IndexUpdateTest, ANoteThatIsNoLongerUtf8KeepsItsRows) {
  note("a.md", "# A\nreadable");
  update_space();
  // The byte 0xff cannot occur in valid UTF-8. The file has changed but cannot be read as text, so
  // it is neither indexed again nor treated as removed, and the earlier chunk stays searchable.
  note("a.md", "# A\nnot \xff readable any more");
  EXPECT_EQ(update_space(), counts(0, 0, 0));
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].text, "readable");
}

TEST_F(IndexUpdateTest, HtmlFilesAreReadAsTextAndMarkdownIsNot) {
  // The h2 element becomes the chunk's heading, the tags vanish and the non-breaking space comes
  // out as an ordinary one. The capital extension is recognised too.
  note("page.HTML", "<h2 class=\"x\">Pump <b>seals</b></h2><p>Use&nbsp;a new seal</p>");
  note("note.md", "Some <b>bold</b> &amp; plain");
  update_space();
  const auto stored = rows();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].path, "note.md");
  EXPECT_EQ(stored[0].text, "Some <b>bold</b> &amp; plain");
  EXPECT_EQ(stored[1].heading, "Pump seals");
  EXPECT_EQ(stored[1].text, "Use a new seal");
}

TEST_F(IndexUpdateTest, AFailedBatchKeepsNoEmbeddingsForItsChunksOnly) {
  std::string text;
  for (int i = 0; i < 70; ++i) text += "# h" + std::to_string(i) + "\nbody " + std::to_string(i) + "\n";
  note("many.md", text);
  // Calls are counted from 0, so this fails the second batch. The 70 chunks go out as 32, 32 and
  // 6, which leaves chunks 32 to 63 without an embedding while the update still succeeds and
  // stores all 70.
  embedder->fail_call(1);
  EXPECT_EQ(update_space(), counts(1, 70, 0));
  const auto calls = embedder->calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].size(), 32u);
  EXPECT_EQ(calls[1].size(), 32u);
  EXPECT_EQ(calls[2].size(), 6u);
  const auto stored = rows();
  ASSERT_EQ(stored.size(), 70u);
  for (const auto& row : stored) EXPECT_EQ(row.embedded, row.chunk_index < 32 || row.chunk_index >= 64) << row.id;
}

TEST_F(IndexUpdateTest, WithoutAModelEveryChunkIsStoredWithoutEmbedding) {
  testing::TestCore plain;
  plain.setup();
  create_dirs(plain.data_dir / "workspace" / "org-1");
  // note() writes into the fixture's own core, so the file for this separate core is placed in its
  // data folder by hand.
  write_file_atomic(plain.data_dir / "workspace" / "org-1" / "a.md", "# A\none\n# B\ntwo");
  const Answer answer = plain.call("workspace_index_update", R"({"args":{"org_id":"org-1"}})");
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value, counts(1, 2, 0));
  const auto embedded = db::with_database(plain->database(), [](db::Connection& c) {
    return c.query_int("SELECT count(*) FROM workspace_chunks WHERE embedding IS NOT NULL");
  });
  EXPECT_EQ(embedded, 0);
}

TEST_F(IndexUpdateTest, ALinkLeadingOutOfTheSpaceIsNeverIndexed) {
  write_file_atomic(outside() / "secret.md", "the secret text");
  note("inside.md", "inside");
  link(std::string(kPersonal) + "/notes/leak.md", outside() / "secret.md");
  link(std::string(kPersonal) + "/notes/near.md", root() / kPersonal / "inside.md");
  // The walk follows no link, whether it leads out or stays inside.
  EXPECT_EQ(update_space(), counts(1, 1, 0));
  EXPECT_EQ(indexed_paths(), (std::vector<std::string>{"inside.md"}));
  // A requested link that leads out is passed over, and any rows it had go.
  run("INSERT INTO workspace_chunks (id, org_id, path, chunk_index, heading, text, file_mtime, file_size) "
      "VALUES ('org-1|notes/leak.md|0', 'org-1', 'notes/leak.md', 0, '', 'old', '1', 3)",
      {});
  EXPECT_EQ(update_paths({"notes/leak.md"}), counts(0, 0, 1));
  // Looks across all spaces for the outside file's words, after both the walk and the direct
  // request had a chance to read it.
  EXPECT_EQ(query_int("SELECT count(*) FROM workspace_chunks WHERE text LIKE '%secret%'"), 0);
  // A requested link that stays inside the space is read.
  EXPECT_EQ(update_paths({"notes/near.md"}), counts(1, 1, 0));
}

TEST(IndexCandidates, ModificationTimesAreWholeMillisecondsSince1970) {
  EXPECT_EQ(workspace::mtime_millis_text({0, 0}), "0");
  // The nanoseconds are cut, not rounded: 999,999,999 ns gives 999 ms, so one second plus that is
  // 1999. A time before 1970 gives an empty text instead of a negative number.
  EXPECT_EQ(workspace::mtime_millis_text({1, 999'999'999}), "1999");
  EXPECT_EQ(workspace::mtime_millis_text({1'700'000'000, 123'456'789}), "1700000000123");
  EXPECT_EQ(workspace::mtime_millis_text({-1, 500'000'000}), "");
}

TEST_F(IndexUpdateTest, UpdatesStartedTogetherRunOneAfterTheOtherInArrivalOrderWhileSearchesGoOn) {
  note("first.md", "first note");
  put("org-2/second.md", "second note");
  put("org-3/third.md", "third note");
  // The first latch tells the test that the first update is inside the embedder; the second keeps
  // that update there until the test lets it go.
  std::latch held(1);
  std::latch let_go(1);
  // The order is taken while each update holds the index: a thread's report after it lets go
  // could overtake an earlier one's and say nothing about the lock.
  std::mutex order_mutex;
  std::vector<std::string> embedded;
  embedder->on_call = [&](const std::vector<std::string>& texts) {
    {
      std::lock_guard lock(order_mutex);
      // A search embeds its query too; only the notes' texts (which begin with their heading's line) count.
      for (const std::string& text : texts)
        if (text.starts_with('\n')) embedded.push_back(text);
    }
    // The wait comes after order_mutex is released. The search below also enters this callback and
    // locks that mutex, so waiting with it held would block the search and the test for good.
    if (texts.size() == 1 && texts[0] == "\nfirst note") {
      held.count_down();
      let_go.wait();
    }
  };
  std::vector<std::string> failed;
  auto start = [&](std::string org) {
    // The name is captured by copy because start returns while the thread still runs; the objects
    // taken by reference outlive it, as the threads are joined below.
    return std::thread([&, org] {
      const Answer answer = call("workspace_index_update", Json{{"org_id", org}});
      std::lock_guard lock(order_mutex);
      if (!answer.ok) failed.push_back(org);
    });
  };
  auto wait_for_waiters = [&](std::size_t n) {
    // Polls until n updates are queued at the lock. Starting a thread does not show that it has
    // arrived, so without this the third could overtake the second.
    while (workspace::workspace_index_lock(*t.core).waiting() < n)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  std::thread first = start("org-1");
  // Returns once the first update holds the index, so the second is sure to arrive behind it.
  held.wait();
  std::thread second = start("org-2");
  wait_for_waiters(1);
  std::thread third = start("org-3");
  wait_for_waiters(2);
  // A search does not wait for the update that holds the index.
  EXPECT_TRUE(call("workspace_search", Json{{"org_id", "org-2"}, {"query", "second"}}).ok);
  // Released after the search has answered; had the search needed the index lock, the test would
  // hang above instead of passing.
  let_go.count_down();
  first.join();
  second.join();
  third.join();
  // With all threads joined, both lists can be read without the mutex.
  EXPECT_TRUE(failed.empty());
  EXPECT_EQ(embedded, (std::vector<std::string>{"\nfirst note", "\nsecond note", "\nthird note"}));
  EXPECT_EQ(indexed_paths("org-3"), (std::vector<std::string>{"third.md"}));
}

}  // namespace
}  // namespace zelt
