// vector_search and similar_nodes score a copy of the stored vectors kept in
// memory. After every kind of write that the page's SQL, a command or another
// program can make, they still answer exactly what reading every candidate
// row out of the database would.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>

#include "ai/knowledge/copy_everything_reference.h"
#include "ai/knowledge/knowledge_fixture.h"
#include "ai/knowledge/node_vectors.h"

namespace zelt {
namespace {

using testing::blob_of;
using testing::KnowledgeDb;
using testing::kPersonalSpace;
using testing::kTeamSpace;

// The command must read back the very floats the reference is given, or the exact comparison of
// scores would fail.
std::string query_text(const std::vector<float>& query) {
  std::string out = "[";
  for (std::size_t i = 0; i < query.size(); ++i) out += (i ? "," : "") + json_float32_text(query[i]);
  return out + "]";
}

// Pads with zeros to the stored length; head must not be longer than that.
std::vector<float> full_query(std::initializer_list<float> head) {
  std::vector<float> query(kEmbeddingDimensions, 0);
  std::copy(head.begin(), head.end(), query.begin());
  return query;
}

// Vectors of small integers, so that many rows tie.
std::string tied_blob(std::mt19937& random) {
  EmbeddingVector v{};
  // Each of the first three values is one of -2 to 2. That makes 125 possible vectors for 300
  // rows, so repeats are certain, and all three can be 0, which gives a vector without a
  // direction. The inner cast comes before the subtraction because the generator's numbers are
  // unsigned and 0 - 2 would wrap.
  for (int d = 0; d < 3; ++d) v[d] = static_cast<float>(static_cast<int>(random() % 5) - 2);
  return encode_embedding(v);
}

// A database of 300 nodes with varied states and vectors, and the check that both commands answer
// like the reference. Everything drawn comes from a fixed seed, so each run sees the same rows.
struct CopiedVectors : KnowledgeDb {
  std::mt19937 random{115};

  CopiedVectors() {
    const char* statuses[] = {"approved", "approved", "pending_review", "archived"};
    db::with_database(t->database(), [&](db::Connection& conn) {
      db::Transaction tx(conn);
      for (int i = 0; i < 300; ++i) {
        // 37 and 300 share no factor, so r0 to r299 each come up once but out of order: r0, r37,
        // r74 and so on, with r33 at i = 9. Since r0 comes first, later rows can name it in
        // merged_into.
        const std::string id = fmt::format("r{}", (i * 37) % 300);
        conn.run("INSERT INTO kb_nodes (id, org_id, node_type, title, content, status, merged_into) "
                 "VALUES (?1, ?2, 'fact', ?1, 'text', ?3, ?4)",
                 {id, random() % 3 ? kPersonalSpace : kTeamSpace, statuses[random() % 4],
                  random() % 10 ? db::Value() : db::Value("r0")});
        std::string blob = tied_blob(random);
        // 1532 bytes are 383 whole floats, a vector of another length; 1535 is no multiple of 4,
        // so that blob is ragged. For example, i = 41 makes r17 short and i = 43 makes r91 ragged,
        // while i = 0 meets both conditions and ends at 1535.
        if (i % 41 == 0) blob.resize(1532);
        if (i % 43 == 0) blob.resize(1535);
        conn.run("INSERT INTO kb_embeddings (id, node_id, embedding, chunk_text) VALUES (?1, ?1, ?2, '')",
                 {id, db::Blob{blob}});
      }
      tx.commit();
    });
  }

  // A failure comes back as an "error: " string, so it can be compared like any other answer and
  // shows its message on a mismatch.
  Json answer(const std::string& command, const std::string& args) {
    const Answer a = t.call(command, "{\"args\":" + args + "}");
    return a.ok ? a.value : Json("error: " + a.value.get<std::string>());
  }

  // Both rankings for several queries, against the reference read under the guard.
  void expect_reference_answers(const std::string& after) {
    // The limit is far above the number of rows, so the whole order is compared, ties included.
    for (const auto& query : {full_query({1, 1, 0}), full_query({-2, 0.5f, 1}), full_query({1})}) {
      const Json expected = db::with_database(t->database(), [&](db::Connection& conn) {
        return testing::reference_vector_search(conn, query, kPersonalSpace, 1000000);
      });
      EXPECT_EQ(answer("vector_search", R"({"query_embedding":)" + query_text(query) +
                                            R"(,"org_id":"org-1","limit":1000000})"),
                expected)
          << after;
    }
    for (const char* node : {"r1", "r2", "r3", "r4", "r10"}) {
      // 0.5 drops the rows that score 0, 0.0 lets them in, and -1.0 brings in the negative scores
      // too. With a limit of 32, the order of tied rows can also decide which ones make the list.
      for (double min_score : {0.5, 0.0, -1.0}) {
        const Json expected = db::with_database(t->database(), [&](db::Connection& conn) {
          return testing::reference_similar_nodes(conn, node, min_score, 32);
        });
        EXPECT_EQ(answer("similar_nodes", fmt::format(R"({{"node_id":"{}","limit":32,"min_score":{}}})", node,
                                                      min_score)),
                  expected)
            << after << ": " << node << " " << min_score;
      }
    }
  }
};

// Each hold of the guard reads as many batches as its time allows (on a
// fast machine all of them), or exactly one: the answers are the same.
class VectorCopyHolds : public ::testing::TestWithParam<std::chrono::microseconds> {};

TEST_P(VectorCopyHolds, AfterEveryKindOfWriteTheRankingsAnswerWhatReadingEveryRowWould) {
  CopiedVectors kb;
  // Set before the first ranking, so the first reading of the vectors already runs under this
  // hold.
  kb.t->state<ai::NodeVectors>().set_hold(GetParam());
  // Ranking once before any write means that every write below meets a copy already in use.
  kb.expect_reference_answers("the first reading");

  struct Write {
    const char* name;
    std::function<void()> apply;
  };
  std::mt19937 random(7);
  // The writes run in this order on one database and add up, so each is checked on top of all
  // earlier ones. Most name nodes of their own; the last three depend on their place.
  const Write writes[] = {
      {"a node added with its vector", [&] { kb.add_embedded({.id = "new-1"}, blob_of({1, 1})); }},
      {"a vector replaced", [&] {
         kb.sql("UPDATE kb_embeddings SET embedding = ?1 WHERE node_id = 'r5'", {db::Blob{blob_of({2, 2})}});
       }},
      {"a vector moved to a node that had none", [&] {
         // The node must exist before the vector can point to it. Afterwards the embedding row
         // still has the id r6 but belongs to another node.
         kb.add_node({.id = "bare"});
         kb.sql("UPDATE kb_embeddings SET node_id = 'bare' WHERE node_id = 'r6'");
       }},
      {"nodes archived, approved, merged and moved to the other space", [&] {
         kb.sql("UPDATE kb_nodes SET status = 'archived' WHERE id IN ('r7', 'r8')");
         // Turns every pending node into a search candidate in a single statement.
         kb.sql("UPDATE kb_nodes SET status = 'approved' WHERE status = 'pending_review'");
         kb.sql("UPDATE kb_nodes SET merged_into = 'r1' WHERE id = 'r9'");
         kb.sql("UPDATE kb_nodes SET org_id = ?1 WHERE id = 'r11'", {kTeamSpace});
       }},
      {"a node deleted, and its vector with it", [&] { kb.sql("DELETE FROM kb_nodes WHERE id = 'r12'"); }},
      {"a vector deleted", [&] { kb.sql("DELETE FROM kb_embeddings WHERE node_id = 'r13'"); }},
      {"a vector replaced through INSERT OR REPLACE", [&] {
         // SQLite runs delete triggers for a row that REPLACE removes only if recursive triggers
         // are on, so this kind of write can get past code that relies on them. The new row also
         // comes with a different id for the same node.
         kb.sql("INSERT OR REPLACE INTO kb_embeddings (id, node_id, embedding, chunk_text) VALUES ('other-id', 'r14', "
                "?1, '')",
                {db::Blob{blob_of({1, 0, 1})}});
       }},
      {"a node replaced through INSERT OR REPLACE", [&] {
         kb.sql("INSERT OR REPLACE INTO kb_nodes (id, org_id, node_type, title, content, status) VALUES ('r15', "
                "'org-1', 'fact', 'again', '', 'approved')");
       }},
      {"a transaction rolled back", [&] {
         // Every vector is made ragged and then restored. If any of it were taken over before the
         // rollback, the rankings would lose those rows.
         kb.sql("BEGIN; UPDATE kb_embeddings SET embedding = x'00'; DELETE FROM kb_nodes WHERE id = 'r16'; ROLLBACK");
       }},
      {"a savepoint rolled back inside a kept transaction", [&] {
         // Only half of this may last: r17 stays archived, while the deletion of r18's vector is
         // undone.
         kb.sql("BEGIN; UPDATE kb_nodes SET status = 'archived' WHERE id = 'r17'; SAVEPOINT s; "
                "DELETE FROM kb_embeddings WHERE node_id = 'r18'; ROLLBACK TO s; RELEASE s; COMMIT");
       }},
      {"vectors of another length, ragged and empty", [&] {
         // Three ways not to fit: 383 whole values, five bytes that are no whole number of floats,
         // and no bytes at all. The similar-node ranking drops the ragged one, but scores the
         // other two 0.
         kb.sql("UPDATE kb_embeddings SET embedding = ?1 WHERE node_id = 'r19'", {db::Blob{blob_of({1}, 383)}});
         kb.sql("UPDATE kb_embeddings SET embedding = x'0000803f00' WHERE node_id = 'r20'");
         kb.sql("UPDATE kb_embeddings SET embedding = x'' WHERE node_id = 'r21'");
       }},
      {"every vector rewritten in one transaction", [&] {
         db::with_database(kb.t->database(), [&](db::Connection& conn) {
           db::Transaction tx(conn);
           auto ids = std::vector<std::string>();
           // The ids are collected first, so that the table isn't updated while a SELECT is still
           // stepping through it.
           conn.for_each("SELECT node_id FROM kb_embeddings", {}, [&](db::Statement& s) { ids.push_back(s.text(0)); });
           for (const auto& id : ids)
             conn.run("UPDATE kb_embeddings SET embedding = ?1 WHERE node_id = ?2", {db::Blob{tied_blob(random)}, id});
           tx.commit();
         });
       }},
      {"another program's commit", [&] {
         // The write goes through a second connection to the same file, so nothing that watches
         // only the first connection's statements sees it. It closes when the lambda ends, before
         // the rankings are compared.
         auto other = db::Connection::open(kb.t.data_dir / "zelt.db");
         other.run("UPDATE kb_embeddings SET embedding = ?1 WHERE node_id IN ('r22', 'r23')",
                   {db::Blob{blob_of({1, 1, 0})}});
         other.run("DELETE FROM kb_nodes WHERE id = 'r24'");
       }},
      {"the backfill and a merge", [&] {
         kb.add_plain_nodes(5);
         // Besides the five new nodes, this also embeds older ones that lost their vector above,
         // such as r13. A failed ASSERT leaves only this lambda, and the comparison after it still
         // runs.
         ASSERT_TRUE(kb.t.call("embeddings_backfill", R"({"args":{}})").ok);
         ASSERT_TRUE(kb.t.call("merge_kb_nodes", R"({"args":{"canonical_id":"r1","duplicate_id":"r25"}})").ok);
       }},
      {"every vector deleted but one", [&] { kb.sql("DELETE FROM kb_embeddings WHERE node_id != 'r1'"); }},
      {"the table emptied at once", [&] { kb.sql("DELETE FROM kb_embeddings"); }},
      {"vectors stored again", [&] {
         // Fills the table again after it was emptied. All four vectors are equal, so their order
         // rests on the tie rule alone, and r10, which has none, must answer an empty list.
         for (const char* node : {"r1", "r2", "r3", "r4"}) kb.add_embedding(node, blob_of({1, 1}));
       }},
  };
  for (const auto& write : writes) {
    write.apply();
    kb.expect_reference_answers(write.name);
  }
}

INSTANTIATE_TEST_SUITE_P(VectorCopy, VectorCopyHolds,
                         ::testing::Values(HoldBudget::kHold, std::chrono::microseconds(0)));

TEST(VectorCopy, AValueOfTheWrongClassWrittenLaterFailsTheRankingUntilItIsMended) {
  CopiedVectors kb;
  kb.expect_reference_answers("before");
  // The other columns are set so that r30 is sure to be a candidate of both rankings; otherwise
  // its title might not be read at all. The ranking before this succeeded, so the bad value
  // arrives after the first reading.
  kb.sql("UPDATE kb_nodes SET title = x'00', status = 'approved', org_id = 'org-1', merged_into = NULL "
         "WHERE id = 'r30'");
  const std::string query = R"({"query_embedding":)" + query_text(full_query({1})) + R"(,"org_id":"org-1"})";
  // One unreadable title fails the whole answer instead of costing just its own row. The index is
  // 1 in both messages because title follows id in both column lists.
  EXPECT_EQ(kb.answer("vector_search", query),
            Json("error: Database error: Invalid column type Blob at index: 1, name: title"));
  EXPECT_EQ(kb.answer("similar_nodes", R"({"node_id":"r1"})"),
            Json("error: Database error: Invalid column type Blob at index: 1, name: title"));
  // The node itself is no candidate of its own neighbours.
  const Json own = db::with_database(kb.t->database(), [&](db::Connection& conn) {
    // The command call below leaves out min_score and limit, so 0.5 and 8 are the values its
    // defaults have to match. The reference excludes r30 in its SQL and so never reads the bad
    // title.
    return testing::reference_similar_nodes(conn, "r30", 0.5, 8);
  });
  EXPECT_EQ(kb.answer("similar_nodes", R"({"node_id":"r30"})"), own);
  // r30 keeps its approved state, so the mended row now has to appear in both rankings without any
  // other write.
  kb.sql("UPDATE kb_nodes SET title = 'mended' WHERE id = 'r30'");
  kb.expect_reference_answers("after mending");
}

}  // namespace
}  // namespace zelt
