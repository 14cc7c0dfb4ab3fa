#pragma once
// The space the sync benchmarks share: the personal space org-1 filled with
// knowledge nodes in one transaction.
#include <string>

#include "core/db/connection.h"
#include "core/db/slot.h"
#include "support/test_core.h"

namespace zelt::bench {

inline void insert_knowledge_nodes(testing::TestCore& t, int records) {
  db::with_database(t->database(), [&](db::Connection& conn) {
    db::Transaction tx(conn);
    auto insert = conn.prepare(
        "INSERT INTO kb_nodes (id, org_id, node_type, title, content, created_at, updated_at) "
        "VALUES (?1, 'org-1', 'fact', ?2, ?3, '2026-02-01T00:00:00.000Z', '2026-02-01T00:00:00.000Z')");
    for (int i = 0; i < records; ++i) {
      insert.reset();
      insert.bind_all({db::Value("node-" + std::to_string(i)), db::Value("Node " + std::to_string(i)),
                       db::Value("Knowledge about part " + std::to_string(i) + " of the pump.")});
      insert.step();
    }
    tx.commit();
  });
}

}  // namespace zelt::bench
