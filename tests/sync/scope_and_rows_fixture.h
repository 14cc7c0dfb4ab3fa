#pragma once
// A database with the seeded personal space org-1, two team spaces and rows
// spread over them, for the scope tests and the row routines.
#include "support/test_core.h"

namespace zelt::sync::testing_rows {

inline void add_two_spaces(Core& core) {
  db::with_database(core.database(), [](db::Connection& c) {
    c.exec_batch(R"sql(
      INSERT INTO organizations (id, name, slug, kind) VALUES
        ('team-a', 'A', 'a', 'team'), ('team-b', 'B', 'b', 'team'), ('org-2', 'P2', 'p2', 'personal');
      INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES
        ('a1', 'team-a', 'fact', 'A1', ''), ('a2', 'team-a', 'fact', 'A2', ''),
        ('b1', 'team-b', 'fact', 'B1', ''), ('p1', 'org-1', 'fact', 'P1', ''),
        ('free', NULL, 'fact', 'Free', '');
      INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) VALUES
        ('l-aa', 'a1', 'a2', 'related'), ('l-ab', 'a1', 'b1', 'related');
      INSERT INTO chat_sessions (id, user_id, org_id) VALUES ('s-a', 'user-1', 'team-a');
      INSERT INTO kb_embeddings (id, node_id, embedding, chunk_text) VALUES ('e-1', 'a1', x'00ff10', 'chunk');
    )sql");
  });
}

}  // namespace zelt::sync::testing_rows
