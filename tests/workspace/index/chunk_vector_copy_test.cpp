// The meaning half of the workspace search scores a copy of the chunks'
// embeddings kept in memory. After every kind of write (the index update, the
// page's SQL, another program) it still answers exactly what scanning the
// space's rows in the database would, equal cosines in the database's order.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>

#include "core/embedding_vector.h"
#include "support/committing_program.h"
#include "workspace/index/chunk_vector_search.h"
#include "workspace/index/chunk_vectors.h"
#include "workspace/index/index_fixture.h"

namespace zelt {
namespace {

using testing::kPersonal;
using testing::ScriptedEmbedder;
using workspace::MeaningHit;

constexpr const char* kOtherSpace = "org-2";

// The plain way: every row of the space read under the guard, scored, sorted stably.
std::vector<MeaningHit> scanned_meaning_list(db::Connection& conn, const std::string& org_id,
                                             const EmbeddingVector& query, std::uint64_t pool) {
  std::vector<MeaningHit> kept;
  auto rows =
      conn.prepare("SELECT id, embedding FROM workspace_chunks WHERE org_id = ?1 AND embedding IS NOT NULL");
  rows.bind(1, db::Value(org_id));
  while (rows.step()) {
    const auto* blob = static_cast<const char*>(sqlite3_column_blob(rows.raw(), 1));
    const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(rows.raw(), 1));
    const auto cosine = workspace::blob_cosine(query, std::string_view(blob ? blob : "", bytes));
    if (cosine && *cosine >= workspace::kMinChunkCosine) kept.push_back(MeaningHit{rows.text(0), *cosine});
  }
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.cosine > b.cosine; });
  if (kept.size() > pool) kept.resize(pool);
  return kept;
}

std::vector<std::pair<std::string, double>> pairs(const std::vector<MeaningHit>& hits) {
  std::vector<std::pair<std::string, double>> out;
  for (const auto& h : hits) out.emplace_back(h.id, h.cosine);
  return out;
}

EmbeddingVector tied_vector(std::mt19937& random) {
  EmbeddingVector v{};
  for (int d = 0; d < 3; ++d) v[d] = static_cast<float>(static_cast<int>(random() % 4) - 1);
  return v;
}

struct ChunkRows : testing::IndexFixture {
  void chunk(const std::string& org, const std::string& path, int index, const db::Value& embedding) {
    run("INSERT INTO workspace_chunks (id, org_id, path, chunk_index, heading, text, file_mtime, file_size, embedding) "
        "VALUES (?1, ?2, ?3, ?4, '', 'text', '1', 1, ?5)",
        {org + "|" + path + "|" + std::to_string(index), org, path, index, embedding});
  }
};

// Each hold of the guard reads as many batches as its time allows (on a fast
// machine all of them), or exactly one: the answers are the same.
struct ChunkVectorCopy : ChunkRows, ::testing::WithParamInterface<std::chrono::microseconds> {
  std::mt19937 random{115};

  void SetUp() override {
    IndexFixture::SetUp();
    // Paths that sort otherwise than they were written, many equal cosines.
    for (int i = 0; i < 400; ++i) {
      const std::string path = fmt::format("{}/n{}.md", (i * 7) % 5 == 0 ? "b" : "a", (i * 13) % 60);
      db::Value embedding(db::Blob{encode_embedding(tied_vector(random))});
      if (i % 37 == 0) embedding = db::Value();
      if (i % 41 == 0) embedding = db::Value(db::Blob{std::string(1532, '\0')});
      chunk(i % 4 ? kPersonal : kOtherSpace, path, i, embedding);
    }
  }

  void expect_scanned_answers(const std::string& after) {
    for (const auto& query :
         {ScriptedEmbedder::vector({1, 1, 0}), ScriptedEmbedder::vector({-1, 0.5f, 1}), ScriptedEmbedder::vector({1})}) {
      for (std::uint64_t pool : {50u, 100000u}) {
        const auto expected = db::with_database(
            t->database(), [&](db::Connection& c) { return scanned_meaning_list(c, kPersonal, query, pool); });
        EXPECT_EQ(pairs(workspace::vector_search_chunks(*t.core, kPersonal, query, pool)), pairs(expected))
            << after << ", pool " << pool;
      }
    }
  }
};

TEST_P(ChunkVectorCopy, AfterEveryKindOfWriteTheMeaningListIsWhatScanningTheRowsGives) {
  t->state<workspace::ChunkVectors>().set_hold(GetParam());
  expect_scanned_answers("the first reading");
  struct Write {
    const char* name;
    std::function<void()> apply;
  };
  const Write writes[] = {
      {"chunks added", [&] {
         for (int i = 0; i < 5; ++i)
           chunk(kPersonal, "c.md", i, db::Value(db::Blob{encode_embedding(ScriptedEmbedder::vector({1, 1}))}));
       }},
      {"an embedding replaced and one cleared", [&] {
         run("UPDATE workspace_chunks SET embedding = ?1 WHERE id = 'org-1|a/n13.md|1'",
             {db::Value(db::Blob{encode_embedding(ScriptedEmbedder::vector({2, 2}))})});
         sql("UPDATE workspace_chunks SET embedding = NULL WHERE id = 'org-1|a/n26.md|2'");
       }},
      {"chunks moved to another path and another space", [&] {
         sql("UPDATE workspace_chunks SET path = '0first.md' WHERE id = 'org-1|a/n39.md|3'");
         sql("UPDATE workspace_chunks SET org_id = 'org-2' WHERE id = 'org-1|b/n5.md|5'");
         sql("UPDATE workspace_chunks SET org_id = 'org-1' WHERE org_id = 'org-2' AND chunk_index % 3 = 0");
       }},
      {"a chunk replaced through INSERT OR REPLACE", [&] {
         run("INSERT OR REPLACE INTO workspace_chunks (id, org_id, path, chunk_index, heading, text, file_mtime, "
             "file_size, embedding) VALUES ('org-1|c.md|0', 'org-1', 'c.md', 0, '', 'again', '2', 2, ?1)",
             {db::Value(db::Blob{encode_embedding(ScriptedEmbedder::vector({0, 1}))})});
       }},
      {"an embedding stored as text of the right length", [&] {
         sql("UPDATE workspace_chunks SET embedding = CAST(zeroblob(1536) AS TEXT) WHERE id = 'org-1|a/n18.md|6'");
       }},
      {"a transaction rolled back", [&] { sql("BEGIN; DELETE FROM workspace_chunks; ROLLBACK"); }},
      {"the index updated from the space's files", [&] {
         note("notes/pump.md", "# Pump\n\nThe seal leaks.\n\n# Valve\n\nIt sticks.\n");
         update_space();
       }},
      {"another program's commit", [&] {
         auto other = db::Connection::open(t.data_dir / "zelt.db");
         other.run("DELETE FROM workspace_chunks WHERE path LIKE 'b/%'");
       }},
      {"every chunk rewritten in one transaction", [&] {
         db::with_database(t->database(), [&](db::Connection& c) {
           db::Transaction tx(c);
           std::vector<std::string> ids;
           c.for_each("SELECT id FROM workspace_chunks", {}, [&](db::Statement& s) { ids.push_back(s.text(0)); });
           for (const auto& id : ids)
             c.run("UPDATE workspace_chunks SET embedding = ?1 WHERE id = ?2",
                   {db::Value(db::Blob{encode_embedding(tied_vector(random))}), id});
           tx.commit();
         });
       }},
      {"the whole space removed", [&] { sql("DELETE FROM workspace_chunks WHERE org_id = 'org-1'"); }},
      {"chunks added again", [&] {
         for (int i = 0; i < 3; ++i)
           chunk(kPersonal, "d.md", i, db::Value(db::Blob{encode_embedding(ScriptedEmbedder::vector({1, 1}))}));
       }},
      {"the table emptied at once", [&] { sql("DELETE FROM workspace_chunks"); }},
  };
  for (const auto& write : writes) {
    write.apply();
    expect_scanned_answers(write.name);
  }
}

INSTANTIATE_TEST_SUITE_P(Holds, ChunkVectorCopy, ::testing::Values(HoldBudget::kHold, std::chrono::microseconds(0)));

// The meaning list while another program commits to the database without
// pause (as vector_search_beside_a_writer_test.cpp does for the nodes): it
// answers, exactly what scanning the rows gives for what was committed before
// it began, while the copy is first read and after.
using ChunkVectorCopyBesideAWriter = ChunkRows;

TEST_F(ChunkVectorCopyBesideAWriter, AnswersExactlyWhileAnotherProgramCommitsWithoutPause) {
  // One batch per hold: reading the copy takes many holds, and commits come between them.
  t->state<workspace::ChunkVectors>().set_hold(std::chrono::microseconds(0));
  std::mt19937 random(126);
  std::normal_distribution<float> value;
  auto random_vector = [&] {
    EmbeddingVector v;
    for (float& x : v) x = value(random);
    return v;
  };
  db::with_database(t->database(), [&](db::Connection& c) {
    db::Transaction tx(c);
    auto insert = c.prepare(
        "INSERT INTO workspace_chunks (id, org_id, path, chunk_index, heading, text, file_mtime, file_size, "
        "embedding) VALUES (?1, ?2, ?3, ?4, '', 'text', '1', 1, ?5)");
    for (int i = 0; i < 40000; ++i) {
      insert.reset();
      insert.bind_all({db::Value(fmt::format("c{}", i)), db::Value(i % 10 ? kPersonal : kOtherSpace),
                       db::Value(fmt::format("n{}.md", i / 4)), db::Value(i % 4),
                       db::Value(db::Blob{encode_embedding(random_vector())})});
      insert.step();
    }
    tx.commit();
  });
  const EmbeddingVector query = random_vector();
  // The other program rewrites a chunk of another space, which the personal space's list never holds.
  testing::CommittingProgram other(
      t.data_dir, {"UPDATE workspace_chunks SET embedding = randomblob(1536) WHERE id = 'c10'"});
  other.wait_for_commits();

  auto outside = db::Connection::open(t.data_dir / "zelt.db");
  struct Round {
    const char* when;
    const char* top;   // given the query's own vector just before the search
    const char* gone;  // deleted just before the search
  };
  const Round rounds[] = {
      {"while the copy is read for the first time", "c101", "c7"},
      {"after the copy was read", "c202", "c101"},
  };
  for (const auto& round : rounds) {
    outside.run("UPDATE workspace_chunks SET embedding = ?1 WHERE id = ?2",
                {db::Value(db::Blob{encode_embedding(query)}), round.top});
    outside.run("DELETE FROM workspace_chunks WHERE id = ?1", {round.gone});
    const auto hits = testing::answer_beside(
        other, [&] { return workspace::vector_search_chunks(*t.core, kPersonal, query, 50); });
    const auto expected = db::with_database(
        t->database(), [&](db::Connection& c) { return scanned_meaning_list(c, kPersonal, query, 50); });
    EXPECT_EQ(pairs(hits), pairs(expected)) << round.when;
    ASSERT_FALSE(hits.empty()) << round.when;
    EXPECT_EQ(hits[0].id, round.top) << round.when;
  }
}

}  // namespace
}  // namespace zelt
