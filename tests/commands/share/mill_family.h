#pragma once
// The signed-in person's personal space org-1 with machines to share, and the
// team space "Fab Team" they are an active member of:
// - the mill family: the root mill ("Mill", alias "Mill Alias") with its
//   children mill-a ("Spindle") and mill-b ("Coolant"), their manuals, nodes,
//   an expert statement naming the alias, a subsystem slot, a knowledge index
//   and a case naming the alias with its sub-case;
// - the line family, three levels deep (line; line-y "Beta", line-x "Zeta";
//   line-x-1 "Alpha" below line-x);
// - the Acme family (root "Acme Family" with one unit);
// - orphan, whose parent " nowhere " has no row of its own but an index;
// - cyc-a and cyc-b, each the other's parent; solo, alone; the lathe, which
//   stays, with a node filed in the mill's slot and a node of the team's.
// With the database dump (every table of the main schema, rows in rowid order)
// that shows whether a command changed anything, and the rows left in the
// share temporary tables.
#include <string>
#include <vector>

#include "core/db/connection.h"
#include "core/db/slot.h"
#include "sync/space/share/share_tables.h"

namespace zelt::testing_mill {

inline constexpr const char* kOwn = "org-1";
inline constexpr const char* kFabTeam = "3c9d2e1f-4a5b-4c6d-9e8f-7a6b5c4d3e2f";

// The text with every "@team" replaced by the team's id.
inline std::string at_team(std::string text) {
  for (auto at = text.find("@team"); at != std::string::npos; at = text.find("@team", at))
    text.replace(at, 5, kFabTeam);
  return text;
}

inline void add_mill_spaces(db::Connection& conn) {
  conn.exec_batch(at_team(R"sql(
    INSERT INTO organizations (id, name, slug, kind) VALUES ('@team', 'Fab Team', 'fab-team', 'team');
    INSERT INTO space_members (space_id, user_id, role, status) VALUES ('@team', 'org-1', 'member', 'active');
    INSERT INTO equipment_registry (id, org_id, equipment_key, display_name, aliases, parent_key, created_at) VALUES
      ('r-mill', 'org-1', 'mill', 'Mill', '["Mill Alias"]', NULL, '2026-01-05'),
      ('r-mill-a', 'org-1', 'mill-a', 'Spindle', '[]', 'mill', '2026-01-05'),
      ('r-mill-b', 'org-1', 'mill-b', 'Coolant', '[]', 'mill', '2026-01-05'),
      ('r-line', 'org-1', 'line', 'Line', '[]', NULL, '2026-01-05'),
      ('r-line-x', 'org-1', 'line-x', 'Zeta', '[]', 'line', '2026-01-05'),
      ('r-line-y', 'org-1', 'line-y', 'Beta', '[]', 'line', '2026-01-05'),
      ('r-line-x-1', 'org-1', 'line-x-1', 'Alpha', '[]', 'line-x', '2026-01-05'),
      ('r-brand', 'org-1', 'brand', 'Acme Family', '[]', NULL, '2026-01-05'),
      ('r-brand-1', 'org-1', 'brand-1', 'Unit', '[]', 'brand', '2026-01-05'),
      ('r-orphan', 'org-1', 'orphan', 'Orphan', '[]', ' nowhere ', '2026-01-05'),
      ('r-cyc-a', 'org-1', 'cyc-a', 'Cycle A', '[]', 'cyc-b', '2026-01-05'),
      ('r-cyc-b', 'org-1', 'cyc-b', 'Cycle B', '[]', 'cyc-a', '2026-01-05'),
      ('r-solo', 'org-1', 'solo', 'Solo', '[]', NULL, '2026-01-05'),
      ('r-lathe', 'org-1', 'lathe', 'Lathe', '[]', NULL, '2026-01-05');
    INSERT INTO knowledge_indexes (id, org_id, equipment_key, index_key, title, display_name, content_md, created_at)
      VALUES ('k-mill', 'org-1', 'mill', 'faults', 'Faults', 'Mill', 'Spindle runs hot.', '2026-01-05'),
             ('k-nowhere', 'org-1', 'nowhere', 'faults', 'Faults', 'Nowhere', 'Known by its index.', '2026-01-05');
    INSERT INTO spine_slots (id, org_id, equipment_key, title, kind, origin, created_at)
      VALUES ('s-mill', 'org-1', 'mill', 'Spindle drive', 'subsystem', 'user', '2026-01-05');
    INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, equipment_key,
                              uploaded_by, created_at) VALUES
      ('d-mill', 'org-1', 'm.pdf', 'm.pdf', 'application/pdf', 'm.pdf', 1, 'mill', 'user-1', '2026-01-05'),
      ('d-spindle', 'org-1', 's.pdf', 's.pdf', 'application/pdf', 's.pdf', 1, 'mill-a', 'user-1', '2026-01-05'),
      ('d-solo', 'org-1', 'o.pdf', 'o.pdf', 'application/pdf', 'o.pdf', 1, 'solo', 'user-1', '2026-01-05'),
      ('d-lathe', 'org-1', 'l.pdf', 'l.pdf', 'application/pdf', 'l.pdf', 1, 'lathe', 'user-1', '2026-01-05');
    INSERT INTO kb_nodes (id, org_id, document_id, node_type, title, content, metadata, spine_slot_id, created_at)
      VALUES
      ('n-m1', 'org-1', 'd-mill', 'fact', 'M1', '', '{}', NULL, '2026-01-05'),
      ('n-m2', 'org-1', 'd-mill', 'fact', 'M2', '', '{}', NULL, '2026-01-05'),
      ('n-s1', 'org-1', 'd-spindle', 'fact', 'S1', '', '{}', NULL, '2026-01-05'),
      ('n-slot', 'org-1', NULL, 'fact', 'Filed', '', '{}', 's-mill', '2026-01-05'),
      ('n-stmt', 'org-1', NULL, 'expert_statement', 'Says', '', '{"equipment_key":"MILL ALIAS"}', NULL,
       '2026-01-05'),
      ('n-solo', 'org-1', 'd-solo', 'fact', 'Solo', '', '{}', NULL, '2026-01-05'),
      ('n-l1', 'org-1', 'd-lathe', 'fact', 'L1', '', '{}', NULL, '2026-01-05'),
      ('n-unfiled', 'org-1', 'd-lathe', 'fact', 'Lathe filed in the mill', '', '{}', 's-mill', '2026-01-05'),
      ('n-team', '@team', NULL, 'fact', 'Team', '', '{}', NULL, '2026-01-05');
    INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) VALUES
      ('l-inside', 'n-m1', 'n-m2', 'related'), ('l-cross', 'n-m1', 'n-l1', 'related'),
      ('l-team', 'n-m2', 'n-team', 'related'), ('l-lathe', 'n-l1', 'n-unfiled', 'related');
    INSERT INTO investigations (id, org_id, title, header, created_by, created_at, parent_id) VALUES
      ('c-mill', 'org-1', 'Mill', '{"equipment_key":"Mill Alias"}', 'user-1', '2026-01-05', NULL),
      ('c-mill-sub', 'org-1', 'Mill sub', '{}', 'user-1', '2026-01-05', 'c-mill'),
      ('c-lathe', 'org-1', 'Lathe', '{"equipment_key":"lathe"}', 'user-1', '2026-01-05', NULL);
  )sql"));
}

// Every table of the main schema with its rows in rowid order, and the schema
// itself: equal before and after means nothing changed.
inline std::string database_dump(db::Connection& conn) {
  std::vector<std::string> tables;
  std::string out;
  conn.for_each("SELECT type, name, coalesce(sql, '') FROM sqlite_master ORDER BY type, name", {},
                [&](db::Statement& s) {
                  out += s.text(0) + " " + s.text(1) + " " + s.text(2) + "\n";
                  if (s.text(0) == "table" && s.text(2).find("VIRTUAL") == std::string::npos)
                    tables.push_back(s.text(1));
                });
  for (const auto& table : tables) {
    out += table + ":\n";
    conn.for_each("SELECT * FROM " + db::quote_identifier(table), {}, [&](db::Statement& s) {
      for (int i = 0; i < s.column_count(); ++i) out += (s.is_null(i) ? "NULL" : "'" + s.text(i) + "'") + ",";
      out += "\n";
    });
  }
  return out;
}

// The rows the share temporary tables hold (a table not made yet holds none).
inline std::int64_t share_temp_rows(db::Connection& conn) {
  std::int64_t rows = 0;
  for (const auto& pair : sync::share_tables()) {
    const auto made = conn.query_int("SELECT count(*) FROM temp.sqlite_master WHERE name = ?1",
                                     {db::Value(pair.temp)});
    if (made.value_or(0) > 0) rows += *conn.query_int("SELECT count(*) FROM temp." + std::string(pair.temp));
  }
  return rows;
}

}  // namespace zelt::testing_mill
