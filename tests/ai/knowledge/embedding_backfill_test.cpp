// Knowledge nodes get their missing embeddings a batch per call, and each
// answer says how many still lack one.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "ai/knowledge/knowledge_fixture.h"
#include "core/unicode_text.h"

namespace zelt {
namespace {

using testing::KnowledgeDb;

// args is the JSON text of the inner object, wrapped here under "args". A failed call is recorded
// with its answer, but the test goes on.
Json backfill(KnowledgeDb& kb, const std::string& args = "{}") {
  const Answer answer = kb.t.call("embeddings_backfill", "{\"args\":" + args + "}");
  EXPECT_TRUE(answer.ok) << answer.value.dump();
  return answer.value;
}

std::string result(std::uint64_t embedded, std::uint64_t remaining) {
  return dump_compact(Json{{"embedded", embedded}, {"remaining", remaining}});
}

TEST(EmbeddingBackfill, BatchesOf64ByDefaultAnd256AtMostUntilNoneRemain) {
  struct Case {
    const char* args;
    std::uint64_t embedded, remaining;
  };
  // Of 300 nodes, 64 embedded leave 236 and 256 leave 44. A null limit acts like a missing one,
  // and 1000 is cut to 256. Each case gets its own database, because a backfill leaves fewer nodes
  // for the next.
  for (const Case c : {Case{"{}", 64, 236}, Case{R"({"limit":null})", 64, 236}, Case{R"({"limit":1000})", 256, 44},
                       Case{R"({"limit":10})", 10, 290}}) {
    KnowledgeDb kb;
    kb.add_plain_nodes(300);
    EXPECT_EQ(dump_compact(backfill(kb, c.args)), result(c.embedded, c.remaining)) << c.args;
    EXPECT_EQ(kb.count("SELECT COUNT(*) FROM kb_embeddings"), static_cast<std::int64_t>(c.embedded));
  }
  KnowledgeDb kb;
  kb.add_plain_nodes(300);
  // Asking again with the same limit drains the rest: 256, then 300 - 256 = 44. The embedder's
  // count of 2 shows that each command call sent its texts in one go.
  EXPECT_EQ(dump_compact(backfill(kb, R"({"limit":256})")), result(256, 44));
  EXPECT_EQ(dump_compact(backfill(kb, R"({"limit":256})")), result(44, 0));
  EXPECT_EQ(kb.embedder->calls, 2);
  EXPECT_TRUE(kb.t.log->contains(LogLevel::Info, "[embeddings] backfilled 44 nodes, 0 remaining"));
  const auto lines = kb.t.log->lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& line) {
    return line.target == "zelt_desktop_lib::commands::embeddings" && line.message.starts_with("[embeddings]");
  }));

  // Nothing missing: no embedding at all, and nothing logged.
  EXPECT_EQ(dump_compact(backfill(kb)), result(0, 0));
  EXPECT_EQ(kb.embedder->calls, 2);
}

TEST(EmbeddingBackfill, ALimitOfNoneCountsWhatRemainsWithoutEmbedding) {
  KnowledgeDb kb;
  kb.add_plain_nodes(5);
  // Zero is a valid limit, unlike null, which means the default: nothing is embedded, yet the 5
  // nodes without a vector are still counted.
  EXPECT_EQ(dump_compact(backfill(kb, R"({"limit":0})")), result(0, 5));
  EXPECT_EQ(kb.embedder->calls, 0);
  EXPECT_EQ(kb.count("SELECT COUNT(*) FROM kb_embeddings"), 0);
}

TEST(EmbeddingBackfill, StoresTheTitleAndTheFirst1500CharactersOfEveryNodeWhateverItsState) {
  KnowledgeDb kb;
  std::string long_content;
  // Alternates a three-byte and a two-byte character, so a cut counted in bytes would not pass for
  // one counted in characters: the first 1500 characters take 750 * 3 + 750 * 2 = 3750 bytes.
  for (int i = 0; i < 2000; ++i) long_content += i % 2 ? "é" : "水";
  kb.add_node({.id = "long", .title = "Pumpe", .content = long_content});
  kb.add_node({.id = "empty", .title = "Valve", .content = ""});
  kb.add_node({.id = "archived", .status = "archived", .title = "Old"});
  kb.add_node({.id = "merged", .status = "pending_review", .merged_into = "long", .title = "Twin"});
  kb.add_node({.id = "team", .org = testing::kTeamSpace, .title = "Team's"});
  // Archived, merged, empty and other-space nodes all count, and five fit in one default batch.
  EXPECT_EQ(dump_compact(backfill(kb)), result(5, 0));

  db::with_database(kb.t->database(), [&](db::Connection& conn) {
    std::map<std::string, std::string> texts;
    conn.for_each("SELECT node_id, chunk_text, length(embedding), typeof(embedding), model, chunk_index, created_at "
                  "FROM kb_embeddings",
                  {}, [&](db::Statement& row) {
                    texts[row.text(0)] = row.text(1);
                    // 384 floats of 4 bytes each.
                    EXPECT_EQ(row.integer(2), 1536);
                    EXPECT_EQ(row.text(3), "blob");
                    EXPECT_EQ(row.text(4), "all-minilm-l6-v2");
                    EXPECT_EQ(row.integer(5), 0);
                    EXPECT_EQ(row.text(6).size(), 19u);
                  });
    ASSERT_EQ(texts.size(), 5u);
    const std::string& cut = texts.at("long");
    // The title and its newline take 6 bytes, which the substr(6) calls below skip. This has to be
    // an ASSERT, as substr would throw on a shorter text.
    ASSERT_TRUE(cut.starts_with("Pumpe\n"));
    EXPECT_EQ(unicode::code_points(cut.substr(6)).size(), 1500u);
    // cut.size() - 6 is a length in bytes, so this checks that the stored content is an exact
    // prefix of the original.
    EXPECT_EQ(cut.substr(6), long_content.substr(0, cut.size() - 6));
    EXPECT_EQ(texts.at("empty"), "Valve\n");
    EXPECT_EQ(texts.at("archived"), "Old\n");
    EXPECT_EQ(texts.count("merged"), 1u);
    EXPECT_EQ(texts.count("team"), 1u);
    // The vector stored is the embedder's answer for that very text.
    auto blob = conn.query_value("SELECT embedding FROM kb_embeddings WHERE node_id = 'empty'");
    const auto values = decode_embedding(blob->blob().bytes);
    // FakeEmbedder puts a 1 at the index given by the text's byte length. "Valve\n" has 6 bytes,
    // so index 6 is set only if the newline was part of the embedded text too.
    EXPECT_EQ(values[std::string("Valve\n").size()], 1.0f);
  });
}

TEST(EmbeddingBackfill, AFailedEmbeddingAnswersTheAiErrorAndWritesNothing) {
  KnowledgeDb kb;
  kb.add_plain_nodes(3);
  kb.embedder->fail = true;
  const Answer answer = kb.t.call("embeddings_backfill", R"({"args":{}})");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, Json("AI error: Could not load the embedding model at /nowhere: missing"));
  EXPECT_EQ(kb.count("SELECT COUNT(*) FROM kb_embeddings"), 0);
}

TEST(EmbeddingBackfill, ANodeDeletedWhileItsBatchIsEmbeddedRollsTheWholeBatchBack) {
  KnowledgeDb kb;
  kb.add_plain_nodes(4);
  // The hook runs inside embed_texts, after the batch of 4 was chosen and before its vectors are
  // stored. Storing the one for n2 then breaks the foreign key, and the count of 0 below shows
  // that the other three were not kept either.
  kb.embedder->before_answer = [](Core& core) {
    // The guard is free while the texts are embedded: another command runs.
    db::with_database(core.database(), [](db::Connection& conn) { conn.run("DELETE FROM kb_nodes WHERE id = 'n2'"); });
  };
  const Answer answer = kb.t.call("embeddings_backfill", R"({"args":{}})");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, Json("Database error: FOREIGN KEY constraint failed"));
  EXPECT_EQ(kb.count("SELECT COUNT(*) FROM kb_embeddings"), 0);

  // The next call selects again from the nodes that exist.
  kb.embedder->before_answer = nullptr;
  // Four nodes less the deleted one leave 3, all still without a vector.
  EXPECT_EQ(dump_compact(backfill(kb)), result(3, 0));
}

TEST(EmbeddingBackfill, ANodeThatGainedAnEmbeddingMeanwhileKeepsItAndIsStillCounted) {
  KnowledgeDb kb;
  kb.add_plain_nodes(3);
  // n1 gets a row from elsewhere while its own text is being embedded. The answer still says 3
  // embedded, though only two new rows are the backfill's. The chunk_text 'chunk', which
  // add_embedding writes, proves that the earlier row survived.
  kb.embedder->before_answer = [&](Core&) { kb.add_embedding("n1", testing::blob_of({0, 0, 7})); };
  EXPECT_EQ(dump_compact(backfill(kb)), result(3, 0));
  EXPECT_EQ(kb.count("SELECT COUNT(*) FROM kb_embeddings"), 3);
  EXPECT_EQ(kb.count("SELECT COUNT(*) FROM kb_embeddings WHERE node_id = 'n1' AND chunk_text = 'chunk'"), 1);
}

TEST(EmbeddingBackfill, ANegativeOrFractionalLimitFailsBeforeTheBody) {
  KnowledgeDb kb;
  kb.add_plain_nodes(1);
  // Neither value is a whole number of zero or more, so the call fails while its arguments are
  // read. The embedder's count of 0 at the end confirms that no batch was started.
  for (const char* args : {R"({"limit":-1})", R"({"limit":1.5})"}) {
    const Answer answer = kb.t.call("embeddings_backfill", std::string("{\"args\":") + args + "}");
    EXPECT_FALSE(answer.ok) << args;
    EXPECT_NE(answer.value.get<std::string>().find("invalid args `args` for command `embeddings_backfill`"),
              std::string::npos);
  }
  EXPECT_EQ(kb.embedder->calls, 0);
}

}  // namespace
}  // namespace zelt
