/*
 * Fills a test database with rows on both sides of a move between two spaces. One function creates
 * the team and its owner, the other the machines with everything attached to them, and both write
 * "@team" in their SQL and pass it through the same replacement, so that the id is kept in a
 * single place. The family function also files a few rows under the team but creates no
 * organization for it; that row comes from the team function. Neither inserts org-1 or user-1
 * themselves, so those have to come from the database the caller passes in.
 */
#pragma once
// A machine family of the personal space org-1 with its knowledge, and a team
// space to move it into: the press (aliases "Press Alias" and "Prüfpresse-Ä"),
// its child press-feed (alias "FEEDER") and grandchild press-roller, two more
// children that must stay (press-late, changed after the move time, and
// press-known, which the team already knows through an index), and an
// unrelated lathe. Rows are dated before the move time (2026-02-01) unless
// their name says late.
#include <string>
#include <string_view>

#include "core/db/connection.h"

namespace zelt::sync::testing_share {

// It holds no quote character, so it can be placed directly between the quotes of an SQL literal,
// and no "@team", which the replacement loop depends on.
inline constexpr const char* kTeam = "5b0c3d2e-1f4a-4b6c-8d9e-0a1b2c3d4e5f";
// The rows below mix full timestamps with bare dates, and both kinds fall on the intended side of
// this value even when compared as plain text: "2026-01-05" is smaller at the month, "2026-02-10"
// larger at the first digit of the day. A bare "2026-02-01" would sort before it, being a prefix,
// so avoid that date for a row meant to be late.
inline constexpr const char* kMoveTime = "2026-02-01T00:00:00.000Z";

// The text with every "@team" replaced by the team's id.
inline std::string with_team(std::string text) {
  // The search resumes at the start of the id just written, which ends only because the id does
  // not itself contain "@team". The 5 is the length of that marker and has to change with it.
  for (auto at = text.find("@team"); at != std::string::npos; at = text.find("@team", at))
    text.replace(at, 5, kTeam);
  // The text was taken by value, so the caller's string is unchanged.
  return text;
}

// The team space, named "Fab Team", with user-1 as its owner.
inline void add_team_space(db::Connection& conn) {
  // The id serves as the slug too. The kind 'team' has no "@" and is therefore left alone by the
  // replacement. The organization goes in first, so the membership row has a space to refer to.
  conn.exec_batch(with_team(R"sql(
    INSERT INTO organizations (id, name, slug, kind) VALUES ('@team', 'Fab Team', '@team', 'team');
    INSERT INTO space_members (space_id, user_id, role, status) VALUES ('@team', 'user-1', 'owner', 'active');
  )sql"));
}

// The family is a chain through parent_key, which holds an equipment key and not a row id:
// press-roller names press-feed, which names press. The row r-late was created before the move
// time and is late only by its updated_at, while late documents, events, nodes and cases are late
// by created_at. The row r-press names r-lathe as a possible duplicate, a reference that leads out
// of the family.
inline void add_press_family(db::Connection& conn) {
  // Nodes are tied to the press in different ways: n-press-1 by its document, n-slot by a spine
  // slot, n-stmt by an alias in its metadata, n-case-note by a case three levels below c-press.
  // Some rows pull two ways: n-unfiled has the lathe's document but the press's slot, and n-free
  // has a press document but no org. Links join two press nodes, or cross to the lathe or the
  // team. Case headers vary the spelling: "PRESS" differs from the key only in ASCII case,
  // "prüfpresse-ä" from the alias also in its non-ASCII last letter, and c-bad is not JSON.
  conn.exec_batch(with_team(R"sql(
    INSERT INTO equipment_registry (id, org_id, equipment_key, display_name, aliases, created_at, updated_at,
                                    taught_version, parent_key, possible_duplicate_of) VALUES
      ('r-press', 'org-1', 'press', 'Press', '["Press Alias","Prüfpresse-Ä"]', '2026-01-05T00:00:00.000Z',
       '2026-01-05T00:00:00.000Z', 3, NULL, 'r-lathe'),
      ('r-feed', 'org-1', 'press-feed', 'Feed', '["FEEDER"]', '2026-01-05', '2026-01-06', 0, 'press', NULL),
      ('r-roller', 'org-1', 'press-roller', 'Roller', '[]', '2026-01-05', '2026-01-06', 0, 'press-feed', NULL),
      ('r-late', 'org-1', 'press-late', 'Late', '[]', '2026-01-05', '2026-02-10', 0, 'press', NULL),
      ('r-known', 'org-1', 'press-known', 'Known', '[]', '2026-01-05', '2026-01-06', 0, 'press', NULL),
      ('r-lathe', 'org-1', 'lathe', 'Lathe', '[]', '2026-01-05', '2026-01-06', 0, NULL, NULL);
    INSERT INTO knowledge_indexes (id, org_id, equipment_key, index_key, title, display_name, content_md, created_at)
      VALUES ('k-press', 'org-1', 'press', 'faults', 'Faults', 'Press', 'Seal leaks.', '2026-01-05'),
             ('k-team-known', '@team', 'press-known', 'faults', 'Faults', 'Known', 'Known there.', '2026-01-05');
    INSERT INTO system_indexes (id, org_id, equipment_key, display_name, content_md, created_at)
      VALUES ('x-press', 'org-1', 'press', 'Press', 'Hydraulics.', '2026-01-05');
    INSERT INTO spine_slots (id, org_id, equipment_key, title, kind, origin, created_at)
      VALUES ('s-press', 'org-1', 'press', 'Hydraulics', 'subsystem', 'user', '2026-01-05');
    INSERT INTO spine_ops_log (id, org_id, equipment_key, op, source, created_at)
      VALUES ('o-press', 'org-1', 'press', '{}', 'user', '2026-01-05');
    INSERT INTO teaching_events (id, org_id, equipment_key, kind, payload, created_at) VALUES
      ('t-press', 'org-1', 'press', 'note', '{}', '2026-01-05'),
      ('t-press-late', 'org-1', 'press', 'note', '{}', '2026-02-10'),
      ('t-roller', 'org-1', 'press-roller', 'note', '{}', '2026-01-05');
    INSERT INTO ontology_nodes (id, org_id, name, node_type) VALUES ('on-1', 'org-1', 'Press', 'equipment');
    INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, equipment_key,
                              uploaded_by, created_at, ontology_node_id) VALUES
      ('d-press', 'org-1', 'p.pdf', 'p.pdf', 'application/pdf', 'p.pdf', 1, 'press', 'user-1', '2026-01-05', 'on-1'),
      ('d-press-late', 'org-1', 'q.pdf', 'q.pdf', 'application/pdf', 'q.pdf', 1, 'press', 'user-1', '2026-02-10', NULL),
      ('d-feed', 'org-1', 'f.pdf', 'f.pdf', 'application/pdf', 'f.pdf', 1, 'press-feed', 'user-1', '2026-01-05', NULL),
      ('d-lathe', 'org-1', 'l.pdf', 'l.pdf', 'application/pdf', 'l.pdf', 1, 'lathe', 'user-1', '2026-01-05', NULL);
    INSERT INTO pending_kb_links (id, org_id, document_id, source_title, target_title, link_type) VALUES
      ('p-press', 'org-1', 'd-press', 'A', 'B', 'related'), ('p-lathe', 'org-1', 'd-lathe', 'A', 'B', 'related');
    INSERT INTO kb_nodes (id, org_id, document_id, node_type, title, content, metadata, spine_slot_id, created_at,
                          ontology_node_id) VALUES
      ('n-press-1', 'org-1', 'd-press', 'fact', 'P1', '', '{}', NULL, '2026-01-05', 'on-1'),
      ('n-press-2', 'org-1', 'd-press', 'fact', 'P2', '', '{}', NULL, '2026-01-05', NULL),
      ('n-free', NULL, 'd-press', 'fact', 'Free', '', '{}', NULL, '2026-01-05', NULL),
      ('n-late-doc', 'org-1', 'd-press-late', 'fact', 'Late doc', '', '{}', NULL, '2026-02-10', NULL),
      ('n-slot', 'org-1', NULL, 'fact', 'Filed', '', '{}', 's-press', '2026-01-05', NULL),
      ('n-unfiled', 'org-1', 'd-lathe', 'fact', 'Lathe filed in press', '', '{}', 's-press', '2026-01-05', NULL),
      ('n-stmt', 'org-1', NULL, 'expert_statement', 'Says', '', '{"equipment_key":"press alias"}', NULL,
       '2026-01-05', NULL),
      ('n-stmt-late', 'org-1', NULL, 'expert_statement', 'Says late', '', '{"equipment_key":"press"}', NULL,
       '2026-02-10', NULL),
      ('n-case-note', 'org-1', NULL, 'fact', 'Case note', '', '{"investigation_id":"c-sub3"}', NULL, '2026-01-05',
       NULL),
      ('n-feed', 'org-1', 'd-feed', 'fact', 'Feed', '', '{}', NULL, '2026-01-05', NULL),
      ('n-lathe', 'org-1', 'd-lathe', 'fact', 'Lathe', '', '{}', NULL, '2026-01-05', NULL),
      ('n-team', '@team', NULL, 'fact', 'Team', '', '{}', NULL, '2026-01-05', NULL);
    INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) VALUES
      ('l-inside', 'n-press-1', 'n-press-2', 'related'), ('l-cross', 'n-press-1', 'n-lathe', 'related'),
      ('l-cross-back', 'n-lathe', 'n-slot', 'related'), ('l-team', 'n-press-2', 'n-team', 'related'),
      ('l-lathe', 'n-lathe', 'n-unfiled', 'related');
    INSERT INTO investigations (id, org_id, title, header, created_by, created_at, parent_id) VALUES
      ('c-press', 'org-1', 'Press', '{"equipment_key":"PRESS"}', 'user-1', '2026-01-05', NULL),
      ('c-sub1', 'org-1', 'Sub 1', '{}', 'user-1', '2026-01-05', 'c-press'),
      ('c-sub2', 'org-1', 'Sub 2', '{}', 'user-1', '2026-01-05', 'c-sub1'),
      ('c-sub3', 'org-1', 'Sub 3', '{}', 'user-1', '2026-01-05', 'c-sub2'),
      ('c-umlaut', 'org-1', 'Umlaut', '{"equipment_key":"Prüfpresse-Ä"}', 'user-1', '2026-01-05', NULL),
      ('c-umlaut-folded', 'org-1', 'Folded', '{"equipment_key":"prüfpresse-ä"}', 'user-1', '2026-01-05', NULL),
      ('c-feed', 'org-1', 'Feed', '{"equipment_key":"feeder"}', 'user-1', '2026-01-05', NULL),
      ('c-late', 'org-1', 'Late', '{"equipment_key":"press"}', 'user-1', '2026-02-10', NULL),
      ('c-bad', 'org-1', 'Bad', '{not json', 'user-1', '2026-01-05', NULL),
      ('c-lathe', 'org-1', 'Lathe', '{"equipment_key":"lathe"}', 'user-1', '2026-01-05', NULL);
  )sql"));
}

}  // namespace zelt::sync::testing_share
