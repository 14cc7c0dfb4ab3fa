// The page finds a space's approved nodes by a query vector, and the nodes most
// like a given node across every space; both rank by the cosine of the stored
// vectors, best first.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "ai/knowledge/copy_everything_reference.h"
#include "ai/knowledge/float32_value.h"
#include "ai/knowledge/knowledge_fixture.h"

namespace zelt {
namespace {

using testing::blob_of;
using testing::KnowledgeDb;
using testing::kPersonalSpace;
using testing::kTeamSpace;

// Values go in as text, so a test can send a literal no float can hold, such as 1e39. {"1"}
// becomes [1,0,0,…] with `count` entries.
std::string query_json(const std::vector<std::string>& head, std::size_t count = kEmbeddingDimensions) {
  std::string out = "[";
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += ',';
    out += i < head.size() ? head[i] : "0";
  }
  return out + "]";
}

// A failed call doesn't stop the test here: the error value is returned, and the caller's own
// comparison then fails as well.
Json call_ok(KnowledgeDb& kb, const std::string& name, const std::string& args) {
  const Answer answer = kb.t.call(name, "{\"args\":" + args + "}");
  EXPECT_TRUE(answer.ok) << answer.value.dump();
  return answer.value;
}

// `extra` is spliced in before the closing brace, so it must bring its own leading comma, as in
// ,"limit":5.
Json search(KnowledgeDb& kb, const std::string& query, const std::string& extra = "") {
  return call_ok(kb, "vector_search", R"({"query_embedding":)" + query + R"(,"org_id":"org-1")" + extra + "}");
}

Json similar(KnowledgeDb& kb, const std::string& node, const std::string& extra = "") {
  return call_ok(kb, "similar_nodes", R"({"node_id":")" + node + "\"" + extra + "}");
}

// Scores stay Json rather than double, so that a null score can be compared too.
std::vector<std::pair<std::string, Json>> ids_and_scores(const Json& hits) {
  std::vector<std::pair<std::string, Json>> out;
  for (const auto& hit : hits) out.emplace_back(hit.at("id").get<std::string>(), hit.at("score"));
  return out;
}

using Scores = std::vector<std::pair<std::string, Json>>;

// Rows with hand-made vectors against the query (1, 0, 0, …): small integers
// make every cosine exact.
struct NeighbourRows : KnowledgeDb {
  // Rows with equal scores are expected in the order they are inserted here (q, same, merged; then
  // orthogonal, zero, short), so moving a line changes the expected lists.
  NeighbourRows() {
    add_embedded({.id = "q"}, blob_of({1}));
    // Length doesn't count: 3 / (3 · 1) = 1, the same as for (1, 0, 0, …).
    add_embedded({.id = "same"}, blob_of({3}));
    // Its length is √4 = 2 and its dot product with the query 1, so the cosine is 1/2 without
    // rounding.
    add_embedded({.id = "half", .section = "2.1"}, blob_of({1, 1, 1, 1}));
    add_embedded({.id = "opposite"}, blob_of({-1}));
    add_embedded({.id = "orthogonal"}, blob_of({0, 1}));
    add_embedded({.id = "zero"}, blob_of({}));
    // 384 floats take 1536 bytes; 1535 is not a whole number of floats.
    add_embedded({.id = "ragged"}, blob_of({1}).substr(0, 1535));
    // 383 whole floats, one fewer than the query has. Unlike the ragged row it can be decoded, so
    // similar_nodes lists it with score 0.
    add_embedded({.id = "short"}, blob_of({1}, 383));
    add_embedded({.id = "pending", .status = "pending_review"}, blob_of({2, 1}));
    add_embedded({.id = "team", .org = kTeamSpace}, blob_of({1, 2}));
    add_embedded({.id = "archived", .status = "archived"}, blob_of({1}));
    // Its status stays the default, approved. That is why vector_search lists it, while
    // similar_nodes leaves it out for being merged.
    add_embedded({.id = "merged", .merged_into = "q"}, blob_of({1}));
  }
};

TEST(VectorSearch, ListsTheSpacesApprovedNodesWithAPositiveScoreBestFirst) {
  NeighbourRows kb;
  const Json hits = search(kb, query_json({"1"}));
  // Identical directions score exactly 1 and (1,1,1,1) exactly 0.5; opposite,
  // orthogonal and zero vectors, a ragged or shorter BLOB, another status and
  // another space are left out. Status alone decides: merged rows are listed.
  EXPECT_EQ(ids_and_scores(hits), (Scores{{"q", 1.0}, {"same", 1.0}, {"merged", 1.0}, {"half", 0.5}}));
  // Comparing the text also fixes the order of the fields, and that missing ids are written as
  // null instead of being dropped.
  EXPECT_EQ(dump_compact(hits[3]), R"({"id":"half","title":"half","content":"","node_type":"fact",)"
                                   R"("document_id":null,"ontology_node_id":null,"source_section":"2.1","score":0.5})");
}

TEST(SimilarNodes, ListsOtherLiveNodesOfEverySpaceAtOrAboveTheThreshold) {
  NeighbourRows kb;
  // (2,1) and (1,2) both have length √5, giving about 0.894 and 0.447, so the default threshold of
  // 0.5 parts them. The comparison is exact, to the last bit of the double.
  const double pending = 2 / std::sqrt(5.0), team = 1 / std::sqrt(5.0);
  // The default threshold 0.5 keeps a neighbour scoring exactly 0.5.
  EXPECT_EQ(ids_and_scores(similar(kb, "q")), (Scores{{"same", 1.0}, {"pending", pending}, {"half", 0.5}}));
  // With 0 every other comparable row is listed: a shorter vector and a zero
  // vector score 0, a ragged BLOB is still skipped, the node itself never shows.
  EXPECT_EQ(ids_and_scores(similar(kb, "q", R"(,"min_score":0)")),
            (Scores{{"same", 1.0},
                    {"pending", pending},
                    {"half", 0.5},
                    {"team", team},
                    {"orthogonal", 0.0},
                    {"zero", 0.0},
                    {"short", 0.0}}));
  // -2 lies below every cosine, so the threshold drops nothing. Eight of the twelve rows qualify
  // (not q, ragged, archived or merged), which is just the default limit of 8. One more live row
  // in NeighbourRows would push "opposite" off the end.
  EXPECT_EQ(ids_and_scores(similar(kb, "q", R"(,"min_score":-2)")).back(), (std::pair<std::string, Json>{"opposite", -1.0}));
  // These hits carry fewer fields than those of vector_search: no content, ontology_node_id or
  // source_section.
  EXPECT_EQ(dump_compact(similar(kb, "q")[2]), R"({"id":"half","title":"half","node_type":"fact","document_id":null,"score":0.5})");
}

TEST(SimilarNodes, ANodeWithoutAComparableVectorHasNoNeighbours) {
  NeighbourRows kb;
  kb.add_node({.id = "bare"});
  // One has no embedding row, one no node at all and one an undecodable BLOB. Each is a successful
  // call with an empty list, not an error.
  for (const char* node : {"bare", "unknown", "ragged"}) EXPECT_EQ(similar(kb, node), Json::array()) << node;
  // Its only neighbours archived or merged.
  KnowledgeDb lonely;
  // All three vectors are identical and the threshold is 0, so only status and merging can empty
  // the list.
  lonely.add_embedded({.id = "a"}, blob_of({1}));
  lonely.add_embedded({.id = "b", .status = "archived"}, blob_of({1}));
  lonely.add_embedded({.id = "c", .merged_into = "a"}, blob_of({1}));
  EXPECT_EQ(similar(lonely, "a", R"(,"min_score":0)"), Json::array());
}

TEST(VectorRanking, EqualScoresKeepTheDatabasesOrderAndLimitsCut) {
  KnowledgeDb kb;
  kb.add_embedded({.id = "q"}, blob_of({1}));
  // 17 and 40 share no factor, so each of t00 … t39 is inserted once, in the order t00, t17, t34,
  // t11, … Insertion order thus differs from id order, and breaking ties by id would fail the
  // test. Each scores 1/√2, about 0.707, above the default threshold of similar_nodes.
  for (int i = 0; i < 40; ++i) kb.add_embedded({.id = fmt::format("t{:02}", (i * 17) % 40)}, blob_of({1, 1}));
  std::vector<float> query(kEmbeddingDimensions, 0);
  query[0] = 1;
  const Json expected = db::with_database(kb.t->database(), [&](db::Connection& conn) {
    return testing::reference_vector_search(conn, query, kPersonalSpace, 1000);
  });
  // The 40 tied rows and q itself, which vector_search doesn't leave out.
  ASSERT_EQ(expected.size(), 41u);
  EXPECT_EQ(search(kb, query_json({"1"}), R"(,"limit":1000)"), expected);

  struct Case {
    const char* command;
    const char* limit;
    std::size_t count;
  };
  // A missing or null limit means the default, 20 for the search and 8 for similar nodes, while 0
  // means no hits. similar_nodes never goes above 32: asked for 100, it returns 32 of the 40
  // neighbours.
  for (const Case c : {Case{"vector_search", "", 20}, Case{"vector_search", R"(,"limit":0)", 0},
                       Case{"vector_search", R"(,"limit":1000)", 41}, Case{"vector_search", R"(,"limit":null)", 20},
                       Case{"similar_nodes", "", 8}, Case{"similar_nodes", R"(,"limit":0)", 0},
                       Case{"similar_nodes", R"(,"limit":100)", 32}, Case{"similar_nodes", R"(,"limit":5)", 5}}) {
    const bool search_call = std::string_view(c.command) == "vector_search";
    const Json hits = search_call ? search(kb, query_json({"1"}), c.limit) : similar(kb, "q", c.limit);
    EXPECT_EQ(hits.size(), c.count) << c.command << c.limit;
  }
}

TEST(VectorSearch, AnEmptyQueryAnswersNothingWithoutTheDatabase) {
  testing::TestCore bare;  // never set up: no database at all
  // The empty query must be answered before the database is opened; the same call with one value
  // gets as far as the database and fails there.
  EXPECT_EQ(dump_compact(bare.call("vector_search", R"({"args":{"query_embedding":[],"org_id":"nowhere"}})").value),
            "[]");
  const Answer answer = bare.call("vector_search", R"({"args":{"query_embedding":[1],"org_id":"nowhere"}})");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, Json("Database error: DB not initialized"));
}

TEST(VectorRanking, NotANumberScoresGoLastAndAreWrittenAsNull) {
  KnowledgeDb kb;
  kb.add_embedded({.id = "q"}, blob_of({1}));
  // Dot product and length are both infinite, and infinity divided by infinity is NaN.
  kb.add_embedded({.id = "inf"}, blob_of({std::numeric_limits<float>::infinity()}));
  kb.add_embedded({.id = "half"}, blob_of({1, 1, 1, 1}));
  kb.add_embedded({.id = "nan"}, blob_of({std::numeric_limits<float>::quiet_NaN()}));
  kb.add_embedded({.id = "same"}, blob_of({1}));
  // A NaN compares false with any threshold, yet these rows must stay. The filter therefore has to
  // drop what is below min_score, not keep what is at or above it.
  const Answer answer = kb.t.call("similar_nodes", R"({"args":{"node_id":"q","min_score":0.5}})");
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(ids_and_scores(answer.value),
            (Scores{{"same", 1.0}, {"half", 0.5}, {"inf", nullptr}, {"nan", nullptr}}));

  // A query value beyond the float range is taken as infinity: every score is
  // then NaN, and the hits keep the database's order.
  const Json hits = search(kb, query_json({"1e39"}));
  // All five rows stay, although a NaN is not a positive score either.
  ASSERT_EQ(hits.size(), 5u);
  for (const auto& hit : hits) EXPECT_TRUE(hit.at("score").is_null()) << hit.dump();
  std::vector<float> query(kEmbeddingDimensions, 0);
  query[0] = std::numeric_limits<float>::infinity();
  const Json expected = db::with_database(kb.t->database(), [&](db::Connection& conn) {
    return testing::reference_vector_search(conn, query, kPersonalSpace, 20);
  });
  // A NaN held as a number would be unequal even to itself, so this equality also needs both sides
  // to hold null.
  EXPECT_EQ(hits, expected);
  EXPECT_NE(dump_compact(hits).find(R"("score":null)"), std::string::npos);
}

TEST(VectorSearch, QueryValuesWiderThanAFloatAreTakenAtItsRange) {
  struct Case {
    double in;
    float out;
  };
  const float inf = std::numeric_limits<float>::infinity(), top = std::numeric_limits<float>::max();
  // C++ leaves a plain cast of a double beyond the float range undefined, so the limits are
  // checked here. 0x1.ffffffp127 is halfway between the largest float and 2^128 and rounds up to
  // infinity; the next double below it rounds down to the largest float. 1e-50 is smaller than the
  // smallest float above zero and becomes 0.
  for (const Case c : {Case{1e39, inf}, Case{-1e39, -inf}, Case{1.7976931348623157e308, inf},
                       Case{0x1.ffffffp127, inf}, Case{0x1.fffffefffffffp127, top}, Case{double(top), top},
                       Case{-0x1.fffffefffffffp127, -top}, Case{0.1, 0.1f}, Case{-0.0, -0.0f}, Case{1e-50, 0.0f}})
    EXPECT_EQ(ai::float32_from_double(c.in), c.out) << c.in;
  // NaN equals nothing, so it can't be a row of the table above.
  EXPECT_TRUE(std::isnan(ai::float32_from_double(std::numeric_limits<double>::quiet_NaN())));
}

TEST(VectorRanking, AStoredVectorDecodesFromWholeFourByteChunks) {
  EXPECT_TRUE(decode_embedding("").empty());
  // The length is given because the bytes begin with zeros, which would end a C string at once. 00
  // 00 80 3f is 1.0f in little-endian order; the two bytes left over are dropped.
  const auto six = decode_embedding(std::string("\x00\x00\x80\x3f\xff\xff", 6));
  ASSERT_EQ(six.size(), 1u);
  EXPECT_EQ(six[0], 1.0f);
}

TEST(VectorRanking, AValueOfTheWrongStorageClassFailsTheCallAsADatabaseError) {
  struct Case {
    const char* update;
    const char* error;
  };
  // The index in each message is the column's place in the query's result, counted from 0, so
  // reordering the selected columns changes these texts.
  for (const Case c :
       {Case{"UPDATE kb_embeddings SET embedding = 'text' WHERE node_id = 'other'",
             "Database error: Invalid column type Text at index: 7, name: embedding"},
        Case{"UPDATE kb_nodes SET title = x'00' WHERE id = 'other'",
             "Database error: Invalid column type Blob at index: 1, name: title"},
        Case{"UPDATE kb_nodes SET source_section = x'00' WHERE id = 'other'",
             "Database error: Invalid column type Blob at index: 6, name: source_section"}}) {
    KnowledgeDb kb;
    kb.add_embedded({.id = "q"}, blob_of({1}));
    // A search that read the title or section only of the rows it lists would miss the bad value;
    // the error must come even from a row that is ranked out.
    kb.add_embedded({.id = "other"}, blob_of({0, 1}));  // scores 0: never answered
    kb.sql(c.update);
    const Answer answer = kb.t.call("vector_search", "{\"args\":{\"query_embedding\":" + query_json({"1"}) +
                                                         ",\"org_id\":\"org-1\"}}");
    EXPECT_FALSE(answer.ok) << c.update;
    EXPECT_EQ(answer.value, Json(c.error));
  }
}

// Many random rows, many of them tied, in both spaces and every state: the
// answers are exactly those of copying everything out and ranking it.
TEST(VectorRanking, AnswersExactlyWhatCopyingEveryRowOutWouldAnswer) {
  KnowledgeDb kb;
  // The standard fixes the sequence of mt19937 for a seed, so a failure comes back with the same
  // rows.
  std::mt19937 random(49);
  const char* statuses[] = {"approved", "approved", "approved", "pending_review", "archived"};
  db::with_database(kb.t->database(), [&](db::Connection& conn) {
    db::Transaction tx(conn);
    for (int i = 0; i < 2000; ++i) {
      // 7919 and 2000 share no factor, so each id comes up once, out of numeric order: r0, r1919,
      // r1838, … r0 comes first, so the merged_into of later rows names a row already there.
      const std::string id = fmt::format("r{}", (i * 7919) % 2000);
      // The values stand in a braced list, which C++ evaluates from left to right. As plain
      // function arguments the random() calls could run in any order and give other rows.
      conn.run("INSERT INTO kb_nodes (id, org_id, node_type, title, content, status, merged_into, source_section) "
               "VALUES (?1, ?2, 'fact', ?3, ?4, ?5, ?6, ?7)",
               {id, random() % 4 ? kPersonalSpace : kTeamSpace, "Title " + id, std::string(random() % 300, 'x'),
                statuses[random() % 5], random() % 10 ? db::Value() : db::Value("r0"),
                random() % 2 ? db::Value() : db::Value("1.2")});
      EmbeddingVector v{};
      // Small integers in the first dimensions: many rows tie.
      for (int d = 0; d < 3; ++d) v[d] = static_cast<float>(static_cast<int>(random() % 5) - 2);
      if (i % 3 == 0) v[5 + random() % 300] = static_cast<float>(random() % 1000) / 7.0f;
      std::string blob = encode_embedding(v);
      // About twenty rows of each kind get a short or a ragged BLOB. Row 0 meets both conditions
      // and ends at 1535 bytes, so r0, queried below, has no comparable vector.
      if (i % 97 == 0) blob.resize(1532);
      if (i % 89 == 0) blob.resize(1535);
      conn.run("INSERT INTO kb_embeddings (id, node_id, embedding, chunk_text) VALUES (?1, ?1, ?2, '')",
               {id, db::Blob{blob}});
    }
    tx.commit();
  });

  for (const std::vector<float>& head :
       {std::vector<float>{1, 1, 0}, std::vector<float>{-2, 0.5f, 1.25f}, std::vector<float>{0, 0, 0}}) {
    std::vector<float> query(kEmbeddingDimensions, 0);
    std::copy(head.begin(), head.end(), query.begin());
    std::vector<std::string> texts;
    // These values are exact in binary, so the query read back from its text is the one the
    // reference gets.
    for (float v : head) texts.push_back(json_float32_text(v));
    for (const char* limit : {"1000000", "20", "0"}) {
      const Json expected = db::with_database(kb.t->database(), [&](db::Connection& conn) {
        return testing::reference_vector_search(conn, query, kPersonalSpace, std::stoul(limit));
      });
      EXPECT_EQ(search(kb, query_json(texts), std::string(R"(,"limit":)") + limit), expected) << texts[0] << limit;
    }
  }
  std::size_t compared = 0;
  for (const char* node : {"r1", "r2", "r3", "r5", "r8", "r13", "r0"}) {
    for (const char* min_score : {"0.5", "0", "-1", "0.9"}) {
      const Json expected = db::with_database(kb.t->database(), [&](db::Connection& conn) {
        return testing::reference_similar_nodes(conn, node, std::stod(min_score), 32);
      });
      // Two empty lists are equal as well; the total checked at the end shows that real neighbours
      // were compared.
      compared += expected.size();
      EXPECT_EQ(similar(kb, node, std::string(R"(,"limit":32,"min_score":)") + min_score), expected)
          << node << " " << min_score;
    }
  }
  EXPECT_GT(compared, 100u);
}

}  // namespace
}  // namespace zelt
