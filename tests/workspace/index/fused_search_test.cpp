// Search of a space's notes by words and by meaning in one ranking, over the
// real schema with chunks written straight into the index.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/db/slot.h"
#include "core/embedding_vector.h"
#include "workspace/index/chunk_vector_search.h"
#include "workspace/index/chunk_word_search.h"
#include "workspace/index/fused_search.h"
#include "workspace/index/fts_query.h"
#include "workspace/index/index_fixture.h"
#include "workspace/index/search_fusion.h"

namespace zelt {
namespace {

using testing::ScriptedEmbedder;
using testing::kPersonal;

// Checks that merging a word search with a meaning search gives the right hits, order, scores,
// reasons and pages. A test inserts chunk rows, gives the query a scripted vector where meaning
// matters, then calls the workspace_search command or the functions beneath it. A chunk without an
// embedding can be found by words alone, which lets a test feed just one of the two lists. A hit
// at one-based rank r in a list earns 1/(60 + r), and a chunk in both lists gets the sum. The rows
// and the embedder's script must be in place before the search runs.
struct FusedSearchTest : testing::IndexFixture {
  // A chunk row of org-1 (or `org`), with the embedding when one is given.
  void chunk(const std::string& path, const std::string& heading, const std::string& text,
             std::optional<EmbeddingVector> embedding = std::nullopt, const std::string& org = kPersonal,
             int index = 0) {
    // The id joins space, path and index, so two chunks of one path need different indexes.
    // Without an embedding the column is null and the meaning search has nothing to compare. The
    // tests find these rows by words too, with no separate write to the full-text table.
    run("INSERT INTO workspace_chunks (id, org_id, path, chunk_index, heading, text, file_mtime, file_size, embedding) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, '1', 1, ?7)",
        {org + "|" + path + "|" + std::to_string(index), org, path, index, heading, text,
         embedding ? db::Value(db::Blob{encode_embedding(*embedding)}) : db::Value()});
  }
  Json search(const std::string& query, std::optional<std::uint64_t> limit = std::nullopt,
              std::optional<std::uint64_t> offset = std::nullopt, const std::string& org = kPersonal) {
    Json args = {{"org_id", org}, {"query", query}};
    // An unset limit or offset is left out of the arguments, so the command applies its own
    // default.
    if (limit) args["limit"] = *limit;
    if (offset) args["offset"] = *offset;
    return ok("workspace_search", args);
  }
  static std::vector<std::string> paths_of(const Json& hits) {
    std::vector<std::string> out;
    for (const auto& hit : hits) out.push_back(hit["path"]);
    return out;
  }
  // 100 chunks found by meaning only, n00.md the closest, each less close than the one before.
  void hundred_by_meaning(const std::string& query) {
    embedder->set_vector(query, ScriptedEmbedder::vector({1}));
    for (int i = 0; i < 100; ++i) {
      const std::string name = (i < 10 ? "n0" : "n") + std::to_string(i) + ".md";
      // The cosine with the query is 1/sqrt(1 + (0.01 * i)^2): it falls from 1 at i = 0 to about
      // 0.71 at i = 99, so all hundred stay above the 0.3 floor and no two tie.
      chunk(name, "", "text " + std::to_string(i), ScriptedEmbedder::vector({1, 0.01f * static_cast<float>(i)}));
    }
  }
};

TEST_F(FusedSearchTest, PagesAreCutFromTheFusedListByLimitAndOffset) {
  hundred_by_meaning("closeness");
  struct Case {
    std::optional<std::uint64_t> limit, offset;
    std::size_t count;
    std::string first;
  };
  // Without a limit a page holds 10 hits; a limit of 0 is raised to 1 and one of 100 is cut to 50.
  // Offset 95 leaves 5 of the 100 hits, and offset 100 gives an empty page, not an error.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, 10, "n00.md"},
      {0, std::nullopt, 1, "n00.md"},
      {100, std::nullopt, 50, "n00.md"},
      {10, 60, 10, "n60.md"},
      {10, 95, 5, "n95.md"},
      {10, 100, 0, ""},
  };
  for (const auto& c : cases) {
    const Json hits = search("closeness", c.limit, c.offset);
    ASSERT_EQ(hits.size(), c.count) << hits;
    if (c.count) {
      EXPECT_EQ(hits[0]["path"], c.first);
    }
  }
  // Entries 61 to 70: the meaning list reached 70 long for them.
  const Json page = search("closeness", 10, 60);
  EXPECT_EQ(page[9]["path"], "n69.md");
  // n60.md has rank 61 in the meaning list and is absent from the word list, so it scores 1/(60 +
  // 61).
  EXPECT_EQ(page[0]["score"].get<double>(), 1.0 / 121);
  EXPECT_EQ(page[0]["reason"], "similar in meaning, in this note");
}

TEST_F(FusedSearchTest, TheQueryGivesAtMostEightTermsWithoutQuotes) {
  struct Case {
    std::string query;
    std::vector<std::string> phrases;
  };
  // Terms split at white space, the wide space U+3000 included, then lose their quotes, and those
  // left empty are dropped. The cap of eight applies before that drop: in the case of a to h, the
  // bare pair of quotes uses up the first place, so h is the ninth term and is lost.
  const std::vector<Case> cases = {
      {"pump seal", {"\"pump\"*", "\"seal\"*"}},
      {"  \"seal\u3000pump\"  ", {"\"seal\"*", "\"pump\"*"}},
      {"\"\" \"\"\"", {}},
      {"   ", {}},
      {"\"\" a b c d e f g h", {"\"a\"*", "\"b\"*", "\"c\"*", "\"d\"*", "\"e\"*", "\"f\"*", "\"g\"*"}},
      {"w1 w2 w3 w4 w5 w6 w7 w8 w9 w10",
       {"\"w1\"*", "\"w2\"*", "\"w3\"*", "\"w4\"*", "\"w5\"*", "\"w6\"*", "\"w7\"*", "\"w8\"*"}},
  };
  for (const auto& c : cases) EXPECT_EQ(workspace::build_fts_query(c.query).phrases, c.phrases) << c.query;
  // The first form requires every term in one chunk; the second is satisfied by a single term. The
  // trailing star makes each term match as a prefix.
  EXPECT_EQ(workspace::build_fts_query("pump seal").all_terms(), "\"pump\"* \"seal\"*");
  EXPECT_EQ(workspace::build_fts_query("pump seal").any_term(), "\"pump\"* OR \"seal\"*");
}

// Nothing remains of this query once its quotes are gone, so the word list is empty. The embedder
// still receives the raw string, outer spaces included, and the scripted vector is set for that
// same string.
TEST_F(FusedSearchTest, AQuotesOnlyQueryStillSearchesByMeaningOnTheQueryAsGiven) {
  const std::string query = " \"\" \"\"\" ";
  embedder->set_vector(query, ScriptedEmbedder::vector({1}));
  chunk("a.md", "", "quoted \"\" text", ScriptedEmbedder::vector({1}));
  const Json hits = search(query);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]["reason"], "similar in meaning, in this note");
  EXPECT_EQ(embedder->calls().back(), std::vector<std::string>{query});
}

TEST_F(FusedSearchTest, TenWordsSearchTheFirstEightByWordsAndAllTenByMeaning) {
  const std::string query = "w1 w2 w3 w4 w5 w6 w7 w8 nine ten";
  // The chunk has no embedding and holds just the ninth and tenth words, which the word search
  // drops, so neither half can find it. The recorded call shows that the embedder got the whole
  // query.
  chunk("late.md", "", "nine ten");
  EXPECT_EQ(search(query), Json::array());
  EXPECT_EQ(embedder->calls().back(), std::vector<std::string>{query});
}

// No chunk holds both words, so the query for all terms comes back empty and the query for any
// term finds one chunk for each word. An unclosed quote is stripped like any other and causes no
// syntax error.
TEST_F(FusedSearchTest, TermsThatNeverMeetAreFoundOneByOne) {
  chunk("pump.md", "", "the pump hums");
  chunk("seal.md", "", "the seal holds");
  EXPECT_EQ(paths_of(search("pump seal")).size(), 2u);
  EXPECT_EQ(paths_of(search("\"seal")), std::vector<std::string>{"seal.md"});
  EXPECT_EQ(search("valve"), Json::array());
}

TEST_F(FusedSearchTest, AChunkFirstInBothListsScoresTwoSixtyFirsts) {
  embedder->set_vector("pump seal", ScriptedEmbedder::vector({1}));
  chunk("both.md", "Pumps", "pump seal leak", ScriptedEmbedder::vector({1}));
  // This vector is at right angles to the query's, so its cosine of 0 falls below the floor and
  // the chunk enters the word list alone.
  chunk("words.md", "", "a pump and a long unrelated tail of words about a seal somewhere far away",
        ScriptedEmbedder::vector({0, 1}));
  const Json hits = search("pump seal");
  ASSERT_EQ(hits.size(), 2u) << hits;
  EXPECT_EQ(hits[0]["path"], "both.md");
  // Rank 1 in both lists gives 1/61 + 1/61. Doubling a floating-point number is exact, so
  // comparing with == is sound here.
  EXPECT_EQ(hits[0]["score"].get<double>(), 2.0 / 61);
  EXPECT_EQ(hits[0]["reason"], "its words and its meaning match, in \"Pumps\"");
  EXPECT_EQ(hits[1]["reason"], "its words match, in this note");
  // Comparing the serialized text also fixes the order of the keys, which a comparison of Json
  // values need not notice.
  EXPECT_EQ(hits[0].dump(),
            "{\"path\":\"both.md\",\"heading\":\"Pumps\",\"excerpt\":\"pump seal leak\",\"reason\":"
            "\"its words and its meaning match, in \\\"Pumps\\\"\",\"score\":" +
                Json(2.0 / 61).dump() + "}");
}

TEST_F(FusedSearchTest, EqualScoresAreOrderedByChunkId) {
  embedder->set_vector("pump", ScriptedEmbedder::vector({1}));
  // With no embedding this chunk leads the word list, while a.md leads the meaning list, so both
  // score 1/61. The tie is settled by id, not by which list a hit came from.
  chunk("b.md", "", "pump");
  chunk("a.md", "", "no match by words", ScriptedEmbedder::vector({1}));
  const Json hits = search("pump");
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(paths_of(hits), (std::vector<std::string>{"a.md", "b.md"}));
  EXPECT_EQ(hits[0]["score"].get<double>(), 1.0 / 61);
  EXPECT_EQ(hits[1]["score"].get<double>(), 1.0 / 61);

  // y is second by words and first by meaning, 1/62 + 1/61, and comes first. z has 1/61 from words
  // and x has 1/62 from meaning, so z precedes x. The cosines 0.9 and 0.8 do not enter the score;
  // rank alone does.
  const auto fused = workspace::fuse_search_lists({{"z", "", "", ""}, {"y", "", "", ""}}, {{"y", 0.9}, {"x", 0.8}});
  ASSERT_EQ(fused.size(), 3u);
  EXPECT_EQ(fused[0].id, "y");
  EXPECT_EQ(fused[0].score, 1.0 / 62 + 1.0 / 61);
  EXPECT_TRUE(fused[0].by_words && fused[0].by_meaning);
  EXPECT_EQ(fused[1].id, "z");
  EXPECT_EQ(fused[2].id, "x");
}

TEST_F(FusedSearchTest, ExcerptsAreSnippetsForWordHitsAndTheFirst240CharactersOtherwise) {
  std::string long_text;
  for (int i = 0; i < 100; ++i) long_text += "filler" + std::to_string(i) + " ";
  long_text += "pumpword";
  for (int i = 0; i < 100; ++i) long_text += " tail" + std::to_string(i);
  chunk("words.md", "", long_text);
  std::string accents;
  for (int i = 0; i < 300; ++i) accents += "é";
  embedder->set_vector("pumpword", ScriptedEmbedder::vector({1}));
  chunk("meaning.md", "Ünïcode", accents, ScriptedEmbedder::vector({1}));
  const Json hits = search("pumpword");
  ASSERT_EQ(hits.size(), 2u) << hits;
  // Each chunk is first in its own list, so the scores tie; choosing the checks by path keeps them
  // independent of the order.
  for (const auto& hit : hits) {
    const std::string excerpt = hit["excerpt"];
    if (hit["path"] == "words.md") {
      EXPECT_NE(excerpt.find(" ... "), std::string::npos) << excerpt;
      EXPECT_NE(excerpt.find("pumpword"), std::string::npos) << excerpt;
    } else {
      // Each accented letter takes two bytes in UTF-8, so 240 characters are 480 bytes. A cut at
      // 240 bytes would give half the expected excerpt.
      EXPECT_EQ(excerpt, accents.substr(0, 480));
      EXPECT_EQ(hit["reason"], "similar in meaning, in \"Ünïcode\"");
    }
  }
}

TEST_F(FusedSearchTest, WithoutAModelOnlyWordsMatchAndAnUnknownSpaceFindsNothing) {
  testing::TestCore plain;
  plain.setup();
  // The fixture's chunk() writes to the core that has an embedder, so this separate core gets its
  // row directly.
  db::with_database(plain->database(), [](db::Connection& c) {
    c.exec_batch(
        "INSERT INTO workspace_chunks (id, org_id, path, chunk_index, heading, text, file_mtime, file_size) "
        "VALUES ('org-1|a.md|0', 'org-1', 'a.md', 0, 'Seals', 'pump seal leak', '1', 1)");
  });
  const Answer found = plain.call("workspace_search", R"({"args":{"org_id":"org-1","query":"pump seal"}})");
  ASSERT_TRUE(found.ok) << found.value;
  ASSERT_EQ(found.value.size(), 1u);
  EXPECT_EQ(found.value[0]["reason"], "its words match, in \"Seals\"");
  // The arguments may also come as an array in the order space, query, limit, offset, with null
  // for an unset one.
  const Answer none = plain.call("workspace_search", R"({"args":["nobody","pump seal",null,null]})");
  ASSERT_TRUE(none.ok) << none.value;
  EXPECT_EQ(none.value, Json::array());
}

TEST_F(FusedSearchTest, CosinesOfExactlyThreeTenthsAreKeptAndSmallerOnesNot) {
  // The length of {3, 9, 3, 1} is sqrt(9 + 81 + 9 + 1) = 10, so its cosine with {1} is exactly
  // 3/10. The extra 0.001 in the next row lowers that to about 0.2999999985, a gap too small for
  // single precision to show near 0.3.
  chunk("exact.md", "", "x", ScriptedEmbedder::vector({3, 9, 3, 1}));
  chunk("below.md", "", "y", ScriptedEmbedder::vector({3, 9, 3, 1, 0.001f}));
  chunk("zero.md", "", "z", ScriptedEmbedder::vector({}));
  chunk("other.md", "", "o", ScriptedEmbedder::vector({1}), "org-2");
  run("INSERT INTO workspace_chunks (id, org_id, path, chunk_index, heading, text, file_mtime, file_size, embedding) "
      "VALUES ('org-1|odd.md|0', 'org-1', 'odd.md', 0, '', 'odd', '1', 1, x'0000803f00'),"
      "       ('org-1|short.md|0', 'org-1', 'short.md', 0, '', 'short', '1', 1, x'0000803f')",
      {});
  const auto query = ScriptedEmbedder::vector({1});
  // One hit is expected: the all-zero vector, the row of org-2 despite its perfect match, and the
  // two blobs of five and four bytes are all passed over without failing the search.
  const auto hits = workspace::vector_search_chunks(*t.core, kPersonal, query, 50);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].id, "org-1|exact.md|0");
  EXPECT_EQ(hits[0].cosine, 0.3);
}

// The word search has already listed both chunks when the row goes away. A listed id whose row is
// missing is skipped when the page is read, and the rest of the page is still returned.
TEST_F(FusedSearchTest, AChunkDeletedBeforeThePageIsReadIsLeftOut) {
  chunk("gone.md", "", "pump one");
  chunk("kept.md", "", "pump two");
  // The query is embedded after the word search and before the page is read,
  // with the database free.
  embedder->on_call = [&](const std::vector<std::string>&) {
    sql("DELETE FROM workspace_chunks WHERE path = 'gone.md'");
  };
  EXPECT_EQ(paths_of(search("pump")), std::vector<std::string>{"kept.md"});
}

// The word half runs on a read connection of its own: it answers while this
// very thread holds the guard (through the guard it would fail as nested and
// find nothing), with the hits, order and snippets of the guarded statement.
TEST_F(FusedSearchTest, TheWordHalfAnswersOffTheGuardWithTheGuardedStatementsHits) {
  chunk("pump.md", "Pumps", "the pump hums and the seal holds under pressure");
  chunk("seal.md", "Seals", "a seal of the pump wears; seal seal seal");
  chunk("valve.md", "", "the valve opens");
  chunk("other.md", "", "pump seal", std::nullopt, "org-2");
  // One path with thirty indexes gives many near-equal matches, so a difference in ordering
  // between the two routes would show.
  for (int i = 0; i < 30; ++i) chunk("many.md", "", "pump number " + std::to_string(i), std::nullopt, kPersonal, i);
  // The queries cover a single term, two terms that meet, a prefix, two terms that meet in no
  // chunk and so need the fallback, a quoted OR that must count as a word and not an operator, and
  // no match at all.
  const std::vector<std::string> queries = {"pump", "pump seal", "se", "\"seal\" valve", "pump OR", "nothing here"};
  for (const auto& query : queries) {
    std::vector<workspace::WordHit> guarded;
    const auto fts = workspace::build_fts_query(query);
    db::with_database(t->database(), [&](db::Connection& conn) {
      guarded = workspace::search_workspace_fts(conn, fts.all_terms(), kPersonal, 50);
      // Repeats the fallback from all terms to any term, so the reference list is built by the
      // same steps.
      if (guarded.empty() && fts.phrases.size() >= 2)
        guarded = workspace::search_workspace_fts(conn, fts.any_term(), kPersonal, 50);
    });
    // Taken after the reference list is ready, since with_database needs the guard too, and
    // released at the end of each round so the next one can take it.
    db::DatabaseGuard held(t->database());
    const auto off_the_guard = workspace::workspace_word_list(*t, query, kPersonal, 50);
    ASSERT_EQ(off_the_guard.size(), guarded.size()) << query;
    for (std::size_t i = 0; i < guarded.size(); ++i) {
      EXPECT_EQ(off_the_guard[i].id, guarded[i].id) << query;
      EXPECT_EQ(off_the_guard[i].heading, guarded[i].heading) << query;
      EXPECT_EQ(off_the_guard[i].snippet, guarded[i].snippet) << query;
    }
    // Two empty lists would pass the comparisons above, so the other queries must find something.
    if (query != "nothing here") EXPECT_FALSE(off_the_guard.empty()) << query;
  }
}

// It reads what was committed: a chunk written in a transaction still open
// is found only once the transaction commits.
TEST_F(FusedSearchTest, TheWordHalfFindsAChunkOnceItsTransactionCommits) {
  chunk("pump.md", "", "the pump hums");
  db::DatabaseGuard held(t->database());
  {
    db::Transaction writing(held.conn());
    held.conn().run(
        "INSERT INTO workspace_chunks (id, org_id, path, chunk_index, heading, text, file_mtime, file_size) "
        "VALUES ('org-1|new.md|0', 'org-1', 'new.md', 0, '', 'a new pump', '1', 1)");
    // The read connection sees the last committed state: pump.md is there, the pending new.md is
    // not.
    EXPECT_EQ(workspace::workspace_word_list(*t, "pump", kPersonal, 50).size(), 1u);
    writing.commit();
  }
  EXPECT_EQ(workspace::workspace_word_list(*t, "pump", kPersonal, 50).size(), 2u);
}

}  // namespace
}  // namespace zelt
