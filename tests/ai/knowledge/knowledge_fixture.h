#pragma once
// A set-up database with knowledge nodes in two spaces, vectors written by
// hand, and an embedder whose answers and side effects a test chooses.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/db/slot.h"
#include "core/embedder.h"
#include "core/embedding_vector.h"
#include "core/error.h"
#include "support/test_core.h"

namespace zelt::testing {

inline constexpr const char* kPersonalSpace = "org-1";
inline constexpr const char* kTeamSpace = "5e6f7a8b-9c0d-4e1f-8a2b-3c4d5e6f7a8b";

// A vector of 384 values from its first few (the rest 0).
inline EmbeddingVector vector_of(std::initializer_list<float> head) {
  EmbeddingVector v{};
  std::size_t i = 0;
  for (float x : head) v[i++] = x;
  return v;
}

// The BLOB of `count` values from the first few (the rest 0); any count, so a
// test can store a vector of another length.
inline std::string blob_of(std::initializer_list<float> head, std::size_t count = kEmbeddingDimensions) {
  EmbeddingVector v = vector_of(head);
  std::string blob = encode_embedding(v);
  blob.resize(count * 4, '\0');
  return blob;
}

// Answers one vector per text: 1 in the dimension the text's length picks.
// Counts its calls; `before_answer` runs first (on the embedding thread,
// without the guard), and `fail` makes it fail as the engine does.
class FakeEmbedder : public platform::Embedder {
 public:
  std::vector<EmbeddingVector> embed_texts(Core& core, const std::vector<std::string>& texts) override {
    ++calls;
    if (before_answer) before_answer(core);
    if (fail) throw AppError::ai("Could not load the embedding model at /nowhere: missing");
    std::vector<EmbeddingVector> out;
    for (const auto& text : texts) {
      EmbeddingVector v{};
      v[text.size() % kEmbeddingDimensions] = 1;
      out.push_back(v);
    }
    return out;
  }
  std::atomic<int> calls = 0;
  std::function<void(Core&)> before_answer;
  bool fail = false;
};

struct KnowledgeDb {
  KnowledgeDb() {
    t.setup();
    embedder = std::make_shared<FakeEmbedder>();
    set_embedder(*t.core, embedder);
    sql("INSERT INTO organizations (id, name, slug, kind) VALUES ('5e6f7a8b-9c0d-4e1f-8a2b-3c4d5e6f7a8b', 'Team', "
        "'team', 'team')");
  }

  void sql(const std::string& text, const std::vector<db::Value>& params = {}) {
    db::with_database(t->database(), [&](db::Connection& conn) {
      if (params.empty())
        conn.exec_batch(text);
      else
        conn.run(text, params);
    });
  }

  struct Node {
    std::string id;
    std::string org = kPersonalSpace;
    std::string status = "approved";
    std::optional<std::string> merged_into;
    std::string title;
    std::string content = "";
    std::optional<std::string> section;
  };

  void add_node(const Node& n) {
    sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content, status, merged_into, source_section) "
        "VALUES (?1, ?2, 'fact', ?3, ?4, ?5, ?6, ?7)",
        {n.id, n.org, n.title.empty() ? n.id : n.title, n.content, n.status, n.merged_into, n.section});
  }

  // Nodes n0 … n{count-1} in the personal space, without embeddings.
  void add_plain_nodes(int count) {
    db::with_database(t->database(), [&](db::Connection& conn) {
      db::Transaction tx(conn);
      for (int i = 0; i < count; ++i)
        conn.run("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES (?1, 'org-1', 'fact', ?1, "
                 "'Pump part.')",
                 {db::Value("n" + std::to_string(i))});
      tx.commit();
    });
  }

  void add_embedding(const std::string& node_id, const std::string& blob) {
    sql("INSERT INTO kb_embeddings (id, node_id, embedding, chunk_text) VALUES (?1, ?1, ?2, 'chunk')",
        {node_id, db::Blob{blob}});
  }

  // A node with its stored vector.
  void add_embedded(const Node& n, const std::string& blob) {
    add_node(n);
    add_embedding(n.id, blob);
  }

  std::int64_t count(const std::string& query) {
    return db::with_database(t->database(), [&](db::Connection& conn) { return *conn.query_int(query); });
  }

  TestCore t;
  std::shared_ptr<FakeEmbedder> embedder;
};

}  // namespace zelt::testing
