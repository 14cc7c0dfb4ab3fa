// vector_search while another program commits to the database without pause
// (another Zelt, a person's sqlite3): its commits leave no recorded change on
// this connection, so the copy of the stored vectors must read its rows again,
// yet the search answers, exactly what reading every row gives for what was
// committed before it began. Once while the copy is read for the first time,
// once after it was read.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "ai/knowledge/copy_everything_reference.h"
#include "ai/knowledge/knowledge_fixture.h"
#include "ai/knowledge/node_vectors.h"
#include "support/committing_program.h"

namespace zelt {
namespace {

using testing::KnowledgeDb;
using testing::kPersonalSpace;
using testing::kTeamSpace;

constexpr int kNodes = 20000;

std::string random_blob(std::mt19937& random) {
  std::normal_distribution<float> value;
  EmbeddingVector v;
  for (float& x : v) x = value(random);
  return encode_embedding(v);
}

TEST(VectorSearchBesideAWriter, AnswersExactlyWhileAnotherProgramCommitsWithoutPause) {
  KnowledgeDb kb;
  // One batch per hold: reading the copy takes many holds, and commits come between them.
  kb.t->state<ai::NodeVectors>().set_hold(std::chrono::microseconds(0));
  std::mt19937 random(126);
  db::with_database(kb.t->database(), [&](db::Connection& conn) {
    db::Transaction tx(conn);
    for (int i = 0; i < kNodes; ++i) {
      const std::string id = fmt::format("n{}", i);
      conn.run("INSERT INTO kb_nodes (id, org_id, node_type, title, content, status) "
               "VALUES (?1, ?2, 'fact', ?1, 'text', 'approved')",
               {id, i % 10 ? kPersonalSpace : kTeamSpace});
      conn.run("INSERT INTO kb_embeddings (id, node_id, embedding, chunk_text) VALUES (?1, ?1, ?2, '')",
               {id, db::Blob{random_blob(random)}});
    }
    tx.commit();
  });
  const std::string query_blob = random_blob(random);
  const std::vector<float> query = decode_embedding(query_blob);
  const std::string query_json = embedding_json_text(query.data(), query.size());

  // The other program rewrites a vector and a content of the team space, which
  // the personal space's search never lists.
  testing::CommittingProgram other(
      kb.t.data_dir, {"UPDATE kb_embeddings SET embedding = randomblob(1536) WHERE node_id = 'n10'",
                      "UPDATE kb_nodes SET content = hex(randomblob(8)) WHERE id = 'n20'"});
  other.wait_for_commits();

  auto outside = db::Connection::open(kb.t.data_dir / "zelt.db");
  struct Round {
    const char* when;
    const char* top;   // given the query's own vector just before the search
    const char* gone;  // deleted just before the search
  };
  const Round rounds[] = {
      {"while the copy is read for the first time", "n101", "n7"},
      {"after the copy was read", "n202", "n101"},
  };
  for (const auto& round : rounds) {
    outside.run("UPDATE kb_embeddings SET embedding = ?1 WHERE node_id = ?2", {db::Blob{query_blob}, round.top});
    outside.run("DELETE FROM kb_nodes WHERE id = ?1", {round.gone});
    const Json answer = testing::answer_beside(other, [&] {
      return kb.t.call("vector_search", R"({"args":{"query_embedding":)" + query_json +
                                            R"(,"org_id":"org-1","limit":50}})");
    }).value;
    const Json expected = db::with_database(kb.t->database(), [&](db::Connection& conn) {
      return testing::reference_vector_search(conn, query, kPersonalSpace, 50);
    });
    EXPECT_EQ(answer, expected) << round.when;
    ASSERT_TRUE(answer.is_array() && !answer.empty()) << round.when;
    EXPECT_EQ(answer[0]["id"], round.top) << round.when;
    EXPECT_GT(answer[0]["score"].get<double>(), 0.9999) << round.when;
  }
}

}  // namespace
}  // namespace zelt
