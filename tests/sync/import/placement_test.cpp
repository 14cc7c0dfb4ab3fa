/*
 * Tests the rules that decide what becomes of a synced row on this computer: whether it must wait
 * for a space or case, whether it belongs to the space being imported, where its file lies and
 * whether a restore outweighs a deletion. Each test builds a database with two team spaces and a
 * fixed clock, and adds files to a sync tree where the rule reads one. Most rules are called
 * directly with small Json rows from a case table. The later tests also cover changes to stored
 * data, namely chats given back to a restored case and machine moves handed to a mover, and end
 * with the parsing of tombstone files.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/time.h"
#include "sync/import/chat_placement.h"
#include "sync/import/file_locations.h"
#include "sync/import/machine_moves.h"
#include "sync/tree/record_files.h"
#include "sync/import/restore_rules.h"
#include "sync/import/row_placement.h"
#include "sync/import_tree_fixture.h"
#include "sync/scope_and_rows_fixture.h"
#include "support/sync_tree.h"

namespace zelt::sync {
namespace {

using testing_import::fixed_time;

// A set-up database, its clock and a sync tree, shared by the steps of one test. The clock stands
// at 2026-03-01T09:00:00.000Z, and the expected times below depend on that.
struct PlacementDb {
  testing::TestCore t;
  testing::SyncTreeBuilder tree;
  PlacementDb() {
    t.setup();
    t.clock->set(fixed_time());
    testing_rows::add_two_spaces(*t);
  }
  template <class F>
  auto run(F&& f) {
    return db::with_database(t->database(), std::forward<F>(f));
  }
  void sql(const std::string& text) {
    run([&](db::Connection& c) { c.exec_batch(text); });
  }
};

std::set<std::string> columns_of(db::Connection& c, std::string_view table) {
  auto cols = c.table_columns(table);
  return {cols.begin(), cols.end()};
}

TEST(PlacementTest, ChatReferencesMakeChatsWait) {
  PlacementDb p;
  // inv-gone has a tombstone but no row, while inv-x, used below, has neither. That difference
  // decides whether a chat waits: a deleted case won't arrive later, an unknown one may.
  p.sql(R"sql(
    INSERT INTO investigations (id, org_id, title, created_by) VALUES ('inv-here', 'team-a', 'Here', 'user-1');
    INSERT INTO sync_tombstones (table_name, record_id, deleted_at) VALUES ('investigations', 'inv-gone', '2026-02-01');
  )sql");
  // These sessions exist only as tree files. A message or attachment has no space of its own, so
  // m-1 leads through s-team to team-x and yields "space:team-x", and a-1 leads through s-case to
  // "case:inv-x".
  p.tree.record("chat_sessions", {{"id", "s-team"}, {"org_id", "org-1"}, {"space_id", "team-x"}});
  p.tree.record("chat_sessions", {{"id", "s-case"}, {"org_id", "org-1"}, {"space_id", "team-a"},
                                  {"space_case_id", "inv-x"}});
  // Text that doesn't parse as Json. A message of this session must get no missing reference, and
  // the lookup must not throw.
  p.tree.put(record_file_path("chat_sessions", "s-broken"), "{not a record");
  struct Case {
    const char* name;
    const char* table;
    Json row;
    std::optional<std::string> missing;
  };
  // The answer carries a prefix, "space:" or "case:", so the two kinds of id can't be confused. A
  // session in the known team-a that also names inv-x gets past the space and waits for the case.
  const Case cases[] = {
      {"a session naming a space this computer lacks", "chat_sessions",
       {{"id", "s-1"}, {"space_id", "team-x"}}, "space:team-x"},
      {"a session of a known space", "chat_sessions", {{"id", "s-1"}, {"space_id", "team-a"}}, std::nullopt},
      {"a session naming a case this computer lacks", "chat_sessions",
       {{"id", "s-1"}, {"space_id", "team-a"}, {"space_case_id", "inv-x"}}, "case:inv-x"},
      {"a case that is here", "chat_sessions", {{"id", "s-1"}, {"space_case_id", "inv-here"}}, std::nullopt},
      {"a case deleted here is not waited for", "chat_sessions",
       {{"id", "s-1"}, {"space_case_id", "inv-gone"}}, std::nullopt},
      {"a message whose session is in the tree", "chat_messages", {{"id", "m-1"}, {"session_id", "s-team"}},
       "space:team-x"},
      {"an attachment whose session waits for a case", "chat_attachments",
       {{"id", "a-1"}, {"session_id", "s-case"}}, "case:inv-x"},
      {"a message whose session is stored here", "chat_messages", {{"id", "m-1"}, {"session_id", "s-a"}},
       std::nullopt},
      {"a message whose session is nowhere", "chat_messages", {{"id", "m-1"}, {"session_id", "s-nowhere"}},
       std::nullopt},
      {"a message whose session file is unreadable", "chat_messages", {{"id", "m-1"}, {"session_id", "s-broken"}},
       std::nullopt},
      {"a table that is not a chat table", "kb_nodes", {{"id", "n-1"}, {"space_id", "team-x"}}, std::nullopt},
  };
  p.run([&](db::Connection& c) {
    for (const auto& k : cases)
      EXPECT_EQ(find_missing_chat_reference(c, p.tree.root(), k.table, k.row), k.missing) << k.name;
  });
}

TEST(PlacementTest, SessionCaseAndSpaceAdoption) {
  PlacementDb p;
  // The two chats differ in what is already bound locally: s-bound has both a space and a case,
  // s-free has neither.
  p.sql(R"sql(
    INSERT INTO investigations (id, org_id, title, created_by) VALUES ('inv-1', 'team-a', 'Case', 'user-1');
    INSERT INTO chat_sessions (id, user_id, org_id, space_id, investigation_id)
      VALUES ('s-bound', 'user-1', 'org-1', 'team-a', 'inv-1'), ('s-free', 'user-1', 'org-1', NULL, NULL);
  )sql");
  const auto& sessions = *find_synced_table("chat_sessions");
  struct Case {
    const char* name;
    Json row;
    Json expected;
  };
  // `space_case_id` exists only in the exported form, so it never survives: it turns into
  // `investigation_id` if the case is here and is dropped otherwise. For s-bound the null space
  // and null case are removed from the row, since writing them would clear the binding stored
  // here.
  const Case cases[] = {
      {"the exported case becomes the chat's case", {{"id", "s-new"}, {"space_case_id", "inv-1"}},
       {{"id", "s-new"}, {"investigation_id", "inv-1"}}},
      {"a case this computer lacks is dropped", {{"id", "s-new"}, {"space_case_id", "inv-x"}}, {{"id", "s-new"}}},
      {"a case member that is not a text is dropped", {{"id", "s-new"}, {"space_case_id", 5}}, {{"id", "s-new"}}},
      {"no space in the row keeps the local binding",
       {{"id", "s-bound"}, {"space_id", nullptr}, {"investigation_id", nullptr}, {"title", "T"}},
       {{"id", "s-bound"}, {"title", "T"}}},
      {"a local chat without a space takes the row as it is", {{"id", "s-free"}, {"title", "T"}},
       {{"id", "s-free"}, {"title", "T"}}},
  };
  p.run([&](db::Connection& c) {
    for (const auto& k : cases) {
      // A copy, because adopt_session_case edits the row in place.
      Json row = k.row;
      adopt_session_case(c, sessions, row);
      // Compared as text, so a member left behind as null doesn't pass for one that was removed.
      EXPECT_EQ(dump_compact(row), dump_compact(k.expected)) << k.name;
    }
    // The opposite direction: here the stored chat takes space and case from the row, but only
    // while it has no space of its own. s-free goes from nothing to team-a and inv-1.
    adopt_session_space(c, Json{{"id", "s-free"}, {"space_id", "team-a"}, {"investigation_id", "inv-1"}});
    adopt_session_space(c, Json{{"id", "s-bound"}, {"space_id", "team-b"}});  // has a space: untouched
    // In SQL, joining with NULL gives NULL, so this text appears only if both columns were filled.
    EXPECT_EQ(c.query_text("SELECT space_id || '/' || investigation_id FROM chat_sessions WHERE id = 's-free'"),
              "team-a/inv-1");
    EXPECT_EQ(c.query_text("SELECT space_id FROM chat_sessions WHERE id = 's-bound'"), "team-a");
  });
}

TEST(PlacementTest, RowsBelongToTheSpaceBeingImported) {
  PlacementDb p;
  struct Case {
    const char* name;
    const char* space;
    const char* table;
    Json row;
    bool belongs;
  };
  // A row with `org_id` is judged by that value. A link has none, so its end nodes decide: a1 and
  // a2 lie in team-a and b1 doesn't, which rules out the link from a1 to b1. An end that isn't
  // stored here proves nothing against the link, so the one to "ghost" is kept.
  const Case cases[] = {
      {"a team row in its space", "team-a", "kb_nodes", {{"id", "n"}, {"org_id", "team-a"}}, true},
      {"a team row of another space", "team-a", "kb_nodes", {{"id", "n"}, {"org_id", "team-b"}}, false},
      {"a team link with both ends here", "team-a", "kb_links",
       {{"id", "l"}, {"source_node_id", "a1"}, {"target_node_id", "a2"}}, true},
      {"a team link naming a node this computer lacks", "team-a", "kb_links",
       {{"id", "l"}, {"source_node_id", "a1"}, {"target_node_id", "ghost"}}, true},
      {"a team link whose ends all exist elsewhere", "team-a", "kb_links",
       {{"id", "l"}, {"source_node_id", "a1"}, {"target_node_id", "b1"}}, false},
      {"a team link without values", "team-a", "kb_links", {{"id", "l"}}, false},
      {"a personal row without a space", "org-1", "kb_nodes", {{"id", "n"}, {"org_id", nullptr}}, true},
      {"a personal row of a team space", "org-1", "kb_nodes", {{"id", "n"}, {"org_id", "team-b"}}, false},
      {"a personal link between team nodes", "org-1", "kb_links",
       {{"id", "l"}, {"source_node_id", "a1"}, {"target_node_id", "a2"}}, false},
  };
  p.run([&](db::Connection& c) {
    for (const auto& k : cases) {
      // Made anew for each case, as the scope is tied to the space being imported.
      auto scope = list_other_spaces(c, k.space);
      EXPECT_EQ(row_belongs_here(scope, c, *find_synced_table(k.table), k.row, columns_of(c, k.table)), k.belongs)
          << k.name;
    }
    // The foreign keys of a table are read once and only towards synced tables.
    auto scope = list_other_spaces(c, "team-a");
    // Called for its side effect: the answer is ignored, and the call leaves the foreign keys of
    // kb_links in the scope.
    row_belongs_here(scope, c, *find_synced_table("kb_links"), Json{{"id", "l"}}, columns_of(c, "kb_links"));
    // Asserted before the loop, because indexing a map with an absent key would create an empty
    // entry.
    ASSERT_EQ(scope.foreign_keys.count("kb_links"), 1u);
    std::set<std::string> children;
    for (const auto& key : scope.foreign_keys["kb_links"]) {
      EXPECT_EQ(key.referenced_table, "kb_nodes");
      EXPECT_EQ(key.referenced_column, "id");
      children.insert(key.child_column);
    }
    EXPECT_EQ(children, (std::set<std::string>{"source_node_id", "target_node_id"}));  // confirmed_by → users left out
  });
}

TEST(PlacementTest, SmallRowTests) {
  PlacementDb p;
  // A single move out of org-1 into team-a. The checks below vary the space and then the table, so
  // a match on the record id alone isn't enough.
  p.sql(R"sql(
    INSERT INTO sync_moves (table_name, record_id, from_space, to_space, moved_at)
      VALUES ('kb_nodes', 'n-moved', 'org-1', 'team-a', '2026-02-01');
  )sql");
  p.run([](db::Connection& c) {
    EXPECT_TRUE(was_moved_out(c, "kb_nodes", "n-moved", "org-1"));
    EXPECT_FALSE(was_moved_out(c, "kb_nodes", "n-moved", "team-a"));
    EXPECT_FALSE(was_moved_out(c, "kb_links", "n-moved", "org-1"));
    EXPECT_TRUE(user_exists(c, "user-1"));
    EXPECT_FALSE(user_exists(c, "user-zz"));
  });
  // The first key is fully present. The second lacks `link_role`, and one absent column is enough.
  // An empty key lacks nothing.
  const std::string_view one[] = {"id"};
  const std::string_view four[] = {"investigation_id", "entity_type", "entity_id", "link_role"};
  const std::vector<std::string> present{"entity_id", "entity_type", "id", "investigation_id"};
  EXPECT_FALSE(lacks_key_columns(one, present));
  EXPECT_TRUE(lacks_key_columns(four, present));
  EXPECT_FALSE(lacks_key_columns({}, present));
}

TEST(PlacementTest, FileLocationsBecomeThisComputers) {
  // No file is created here; the rule is tested on the path text and the row alone.
  const std::filesystem::path data = "/data/zelt";
  struct Case {
    const char* name;
    const char* table;
    Json row;
    const char* column;
    std::optional<std::string> value;      // the column afterwards; none: absent
    std::optional<std::string> unplaced;   // the column reported as not placed
  };
  // Attachments get data folder, session id, attachment id and file name, whatever path came with
  // them. Documents keep the last part of their old path, split at either kind of slash, and fall
  // back to `filename` when that part is empty. Thus "/Users/bob/" with "m.pdf" becomes
  // documents/m.pdf, while "/srv/.." with "a/b" offers no usable name, stays as it was and is
  // reported. The session named ".." has no stored path, so nothing is added and nothing reported.
  const Case cases[] = {
      {"an attachment with plain names", "chat_attachments",
       {{"id", "a-1"}, {"session_id", "s-1"}, {"filename", "photo.png"}, {"storage_path", "/Users/bob/x"}},
       "storage_path", "/data/zelt/chat-attachments/s-1/a-1/photo.png", std::nullopt},
      {"an attachment whose file name holds a slash", "chat_attachments",
       {{"id", "a-1"}, {"session_id", "s-1"}, {"filename", "../x.png"}, {"storage_path", "/etc/passwd"}},
       "storage_path", "/etc/passwd", "storage_path"},
      {"an attachment of a session named \"..\"", "chat_attachments",
       {{"id", "a-1"}, {"session_id", ".."}, {"filename", "x.png"}}, "storage_path", std::nullopt, std::nullopt},
      {"a document path from another computer", "kb_documents",
       {{"file_path", "/Users/bob/Zelt/documents/manual.pdf"}, {"filename", "other.pdf"}}, "file_path",
       "/data/zelt/documents/manual.pdf", std::nullopt},
      {"a document path with backslashes", "kb_documents", {{"file_path", "C:\\docs\\manual.pdf"}}, "file_path",
       "/data/zelt/documents/manual.pdf", std::nullopt},
      {"a document path ending in a folder takes the file name", "kb_documents",
       {{"file_path", "/Users/bob/"}, {"filename", "m.pdf"}}, "file_path", "/data/zelt/documents/m.pdf",
       std::nullopt},
      {"a document without a usable name", "kb_documents", {{"file_path", "/srv/.."}, {"filename", "a/b"}},
       "file_path", "/srv/..", "file_path"},
      {"a bare document name", "kb_documents", {{"file_path", "manual.pdf"}}, "file_path",
       "/data/zelt/documents/manual.pdf", std::nullopt},
      {"another table is left alone", "kb_nodes", {{"file_path", "/x/y"}}, "file_path", "/x/y", std::nullopt},
  };
  for (const auto& k : cases) {
    Json row = k.row;
    EXPECT_EQ(localize_file_paths(k.table, row, data), k.unplaced) << k.name;
    auto it = row.find(k.column);
    std::optional<std::string> value;
    // An absent column stays nullopt, which keeps it apart from a column holding an empty text.
    if (it != row.end()) value = it->get<std::string>();
    EXPECT_EQ(value, k.value) << k.name;
  }
}

TEST(PlacementTest, RestoreAgainstDeletion) {
  PlacementDb p;
  // An hour before the fixed clock, which leaves room for restores after the deletion that aren't
  // yet in the future.
  const char* deleted = "2026-03-01T08:00:00.000Z";
  struct Case {
    const char* name;
    const char* local;  // sync_restores.restored_at, or none
    const char* tree;   // the tree's restore file, or none
    bool restored;
  };
  // A restore counts from the deletion time on, equality included, so 08:00:00 wins and 07:59:59
  // loses. A tree restore at 10:00 is later than the deletion but an hour ahead of the clock, and
  // is refused. One valid source is enough: the local 07:00 is too old, yet the tree's 08:30
  // restores the record.
  const Case cases[] = {
      {"a local restore at the deletion time", "2026-03-01 08:00:00", nullptr, true},
      {"an older local restore", "2026-03-01T07:59:59Z", nullptr, false},
      {"a tree restore at the deletion time", nullptr, "2026-03-01T08:00:00Z", true},
      {"a tree restore an hour in the future", nullptr, "2026-03-01T10:00:00Z", false},
      {"a tree restore that does not read", nullptr, "soon", false},
      {"an older local restore and a newer tree restore", "2026-03-01T07:00:00Z", "2026-03-01T08:30:00Z", true},
      {"no restore at all", nullptr, nullptr, false},
  };
  int n = 0;
  for (const auto& k : cases) {
    // An id of its own for each case, because they share one database and tree and an earlier
    // restore would otherwise count for a later case.
    const std::string id = "n-" + std::to_string(n++);
    if (k.local)
      p.run([&](db::Connection& c) {
        c.run("INSERT INTO sync_restores (table_name, record_id, restored_at) VALUES ('kb_nodes', ?1, ?2)",
              {db::Value(id), db::Value(k.local)});
      });
    if (k.tree) p.tree.restore("kb_nodes", id, k.tree);
    p.run([&](db::Connection& c) {
      EXPECT_EQ(restored_after_deletion(c, *p.t.clock, p.tree.root(), "kb_nodes", id, deleted), k.restored) << k.name;
    });
  }
}

TEST(PlacementTest, RestoredCaseGetsItsChatsBack) {
  PlacementDb p;
  // The chats have lost their case, and deleted_case_chats remembers which one they belonged to.
  // inv-2 is remembered for s-3 but has no investigations row.
  p.sql(R"sql(
    INSERT INTO investigations (id, org_id, title, created_by) VALUES ('inv-1', 'org-1', 'Case', 'user-1');
    INSERT INTO chat_sessions (id, user_id, org_id, investigation_id, updated_at) VALUES
      ('s-1', 'user-1', 'org-1', NULL, '2026-01-01'), ('s-2', 'user-1', 'org-1', NULL, '2026-01-01'),
      ('s-3', 'user-1', 'org-1', NULL, '2026-01-01');
    INSERT INTO deleted_case_chats (case_id, chat_id) VALUES ('inv-1', 's-1'), ('inv-1', 's-2'), ('inv-2', 's-3');
  )sql");
  p.run([&](db::Connection& c) {
    rebind_case_chats(c, *p.t.clock, "inv-1");
    rebind_case_chats(c, *p.t.clock, "inv-2");  // not here: nothing happens
    // Counts a chat only if it has both the case and the clock's time, so s-1 and s-2 must have
    // been rebound and stamped as changed.
    EXPECT_EQ(c.query_int("SELECT count(*) FROM chat_sessions WHERE investigation_id = 'inv-1' AND updated_at = "
                          "'2026-03-01T09:00:00.000Z'"),
              2);
    EXPECT_EQ(c.query_text("SELECT updated_at FROM chat_sessions WHERE id = 's-3'"), "2026-01-01");
    EXPECT_EQ(c.query_int("SELECT count(*) FROM deleted_case_chats WHERE case_id = 'inv-1'"), 0);
    // The pair for the absent case is kept, so s-3 can still be rebound if inv-2 comes back.
    EXPECT_EQ(c.query_int("SELECT count(*) FROM deleted_case_chats WHERE case_id = 'inv-2'"), 1);
  });
}

TEST(PlacementTest, MachineMovesOfThePersonalSpace) {
  PlacementDb p;
  // Only etch-01 qualifies. litho-02 goes to team-b, where the user's membership is removed; n-1
  // isn't a machine; cvd-03 leaves org-2, not the space being imported.
  p.sql(R"sql(
    INSERT INTO space_members (space_id, user_id, role, status) VALUES
      ('team-a', 'user-1', 'member', 'active'), ('team-b', 'user-1', 'member', 'removed');
    INSERT INTO sync_moves (table_name, record_id, from_space, to_space, moved_at) VALUES
      ('machine', 'etch-01', 'org-1', 'team-a', '2026-02-01T10:00:00Z'),
      ('machine', 'litho-02', 'org-1', 'team-b', '2026-02-01T11:00:00Z'),
      ('kb_nodes', 'n-1', 'org-1', 'team-a', '2026-02-01T12:00:00Z'),
      ('machine', 'cvd-03', 'org-2', 'team-a', '2026-02-01T13:00:00Z');
  )sql");
  ImportContext context;
  context.space_id = "org-1";
  context.machine_id = "m-here";
  // A plain pointer into the fixture, which is declared first and so outlives the context.
  context.clock = p.t.clock.get();
  std::vector<MachineMove> calls;
  // Stands in for the program's mover: it records each move, marks the machine as moved and
  // reports 3 rows, a number that must come back as the total.
  MachineMover mover = [&](db::Connection&, const MachineMove& move, std::set<std::string>& moved) {
    calls.push_back(move);
    moved.insert(move.equipment_key);
    return std::uint64_t{3};
  };
  p.run([&](db::Connection& c) {
    EXPECT_EQ(apply_machine_moves(c, context, mover), 3u);
    // Asserted so that `calls[0]` below is never read from an empty list.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].from_space, "org-1");
    EXPECT_EQ(calls[0].to_space, "team-a");
    EXPECT_EQ(calls[0].equipment_key, "etch-01");
    EXPECT_EQ(calls[0].moved_at, "2026-02-01T10:00:00Z");
    EXPECT_EQ(calls[0].machine_id, "m-here");
    EXPECT_EQ(calls[0].now, "2026-03-01T09:00:00.000Z");
    // The program's mover finds nothing of etch-01 here to move.
    EXPECT_EQ(apply_machine_moves(c, context), 0u);
  });
}

TEST(PlacementTest, TombstoneFilesReadStrictly) {
  auto t = parse_tombstone_json(R"({"table":"kb_nodes","id":"n-1","deleted_at":"2026-03-01"})");
  EXPECT_FALSE(t.machine);  // optional
  // The first text lacks a required field. The second has them all but gives `id` twice, which
  // must be refused rather than settled by taking one of the values.
  for (auto [text, start] : {std::pair{R"({"table":"kb_nodes","id":"n-1"})", "missing field `deleted_at`"},
                             std::pair{R"({"table":"a","id":"1","id":"2","deleted_at":"d"})", "duplicate field `id`"}}) {
    try {
      parse_tombstone_json(text);
      ADD_FAILURE() << text;
    } catch (const std::exception& e) {
      // Tests for a prefix: rfind from position 0 can match only at the start, so whatever follows
      // in the message is left open.
      EXPECT_EQ(std::string(e.what()).rfind(start, 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace zelt::sync
