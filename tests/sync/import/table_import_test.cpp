/*
 * Checks what merge_table_records does to a local database and to its ImportReport when record
 * files from another computer are merged in. A test seeds local rows with SQL, writes record files
 * into a tree, runs the named tables through one import, and then reads back both the rows and the
 * report's counters. Stamps decide most outcomes: each seeded row's updated_at, its sync_seen
 * entry and its tombstone stand for what this computer did and what it last shared. Report and
 * database live as long as their Importer and gather everything done to them, so looped cases
 * build a new Importer each time.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "core/files.h"
#include "core/time.h"
#include "sync/tree/base_reader.h"
#include "sync/tables/scope_tests.h"
#include "sync/import/table_import.h"
#include "sync/import_tree_fixture.h"
#include "sync/import/node_index_contents.h"
#include "support/sync_tree.h"

namespace zelt::sync {
namespace {

using testing_import::fixed_time;

// Must stay the text form of fixed_time(), to which each Importer sets its clock. Rows that an
// import merges from both sides are stamped with this value, so changing one without the other
// breaks the field merge test.
constexpr const char* kNow = "2026-03-01T09:00:00.000Z";

// A set-up database and a tree from another computer ("m-there"), imported
// table by table into one space inside one transaction with deferred foreign
// keys, as the apply step runs it.
struct Importer {
  // setup() has to come first, because the clock and the data directory copied into the context
  // are read from t. The default org-1 is the personal space; a test of a team space passes its
  // own id and inserts the organization itself.
  explicit Importer(std::string space = "org-1") {
    t.setup();
    t.clock->set(fixed_time());
    context.space_id = std::move(space);
    context.machine_id = "m-here";
    context.data_dir = t.data_dir;
    context.clock = t.clock.get();
  }
  void sql(const std::string& text) {
    db::with_database(t->database(), [&](db::Connection& c) { c.exec_batch(text); });
  }
  // Tables are merged in the order given, so a test that depends on parents being handled before
  // children has to list them that way. The report is not reset, so a second call on the same
  // Importer would add to the earlier counts.
  void import(std::initializer_list<std::string_view> tables) {
    db::with_database(t->database(), [&](db::Connection& c) {
      db::Transaction tx(c);
      c.exec_batch("PRAGMA defer_foreign_keys = ON");
      // Listed once, before the first table, so all tables of one import are judged against the
      // same set of spaces.
      auto scope = list_other_spaces(c, context.space_id);
      for (auto table : tables)
        merge_table_records(c, tree.root(), context, *find_synced_table(table), "m-there", scope, report);
      tx.commit();
    });
  }
  // An empty optional is unequal to every string, the empty one included, so comparing with ""
  // still proves that there was a value to read.
  std::optional<std::string> text(const std::string& query) {
    return db::with_database(t->database(), [&](db::Connection& c) { return c.query_text(query); });
  }
  std::int64_t count(const std::string& query) {
    // A query that gives no value becomes -1, which no expected count equals, so a missing result
    // cannot pass for a count of 0.
    return db::with_database(t->database(), [&](db::Connection& c) { return c.query_int(query).value_or(-1); });
  }
  // Looks the table up with find, because operator[] would add an entry to the report under test.
  // A table without matches has no entry and reads as 0.
  std::size_t matched(const std::string& table) {
    auto it = report.matched_by_key.find(table);
    return it == report.matched_by_key.end() ? 0 : it->second;
  }

  // Declared before the context, which holds a pointer to its clock: members are destroyed in
  // reverse order, so the clock outlives the context.
  testing::TestCore t;
  testing::SyncTreeBuilder tree;
  ImportContext context;
  ImportReport report;
};

// Builds a complete kb_nodes row, so a test names only the columns it cares about. Keys in extra
// replace the defaults or add new ones: {"title", "Base"} replaces "T n-1", while {"zeta_score",
// 1} adds a column.
Json node(const std::string& id, const std::string& updated_at, Json extra = Json::object()) {
  Json row = {{"id", id},           {"org_id", "org-1"}, {"node_type", "fact"},       {"title", "T " + id},
              {"content", "C"},     {"created_at", "2026-01-01T00:00:00.000Z"},       {"updated_at", updated_at}};
  for (auto it = extra.begin(); it != extra.end(); ++it) row[it.key()] = it.value();
  return row;
}

// The incoming session has the same id as a local one and claims team-a, so merging it would show
// at once as the title changing from Mine to Theirs. The node of the same space goes in, which
// shows that only the chat tables are held back.
TEST(TableImportTest, TeamImportLeavesChatsOut) {
  Importer im("team-a");
  im.sql(R"sql(
    INSERT INTO organizations (id, name, slug, kind) VALUES ('team-a', 'A', 'a', 'team');
    INSERT INTO chat_sessions (id, user_id, org_id, title) VALUES ('s-1', 'user-1', 'org-1', 'Mine');
  )sql");
  im.tree.record("chat_sessions", {{"id", "s-1"}, {"user_id", "user-1"}, {"org_id", "team-a"}, {"title", "Theirs"},
                                   {"updated_at", "2026-03-01T08:00:00.000Z"}});
  im.tree.record("chat_messages", {{"id", "m-1"}, {"session_id", "s-1"}, {"role", "user"}, {"content", "hi"}});
  im.tree.record("kb_nodes", node("n-1", "2026-03-01T08:00:00.000Z", {{"org_id", "team-a"}}));
  im.import({"kb_nodes", "chat_sessions", "chat_messages", "chat_attachments", "chat_session_summaries"});

  EXPECT_EQ(im.text("SELECT title FROM chat_sessions WHERE id = 's-1'"), "Mine");
  EXPECT_EQ(im.count("SELECT count(*) FROM chat_messages"), 0);
  // Chat tables add no entry at all, not even one with zero counts, although their folders hold
  // records. The sum below shows they are not counted as left out or waiting either.
  ASSERT_EQ(im.report.per_table.size(), 1u);
  EXPECT_EQ(im.report.per_table.count("kb_nodes"), 1u);
  EXPECT_EQ(im.report.inserted, 1u);
  EXPECT_EQ(im.report.left_out_of_space + im.report.waiting_for_space, 0u);
}

// A folder is enough to give its table an entry, with all counts at zero. Files that do not end in
// .json, and those in subfolders, are passed over without a warning.
TEST(TableImportTest, FoldersWithoutRecords) {
  Importer im;
  im.tree.put("records/kb_nodes/README.txt", "not a record");
  im.tree.put("records/kb_nodes/sub/notes.md", "# notes");
  im.import({"kb_nodes", "kb_links"});
  ASSERT_EQ(im.report.per_table.size(), 1u);  // kb_links has no folder
  const auto& counts = im.report.per_table.at("kb_nodes");
  EXPECT_EQ(counts.inserted + counts.updated + counts.unchanged + counts.kept_local, 0u);
  EXPECT_TRUE(im.report.warnings.empty());
}

// Each case writes one file that must be rejected with exactly one warning and no change to any
// counter. In record_as the first two arguments give the folder and file name, the next two the
// table and key written inside the record, which is how a case makes them disagree with each other
// or with the row.
TEST(TableImportTest, FilesThatAreNotProperRecordsGiveWarnings) {
  struct Case {
    const char* name;
    const char* table;
    std::function<std::string(testing::SyncTreeBuilder&)> write;  // gives the file's path
    std::string warning;  // with {} for the path
  };
  const Case cases[] = {
      {"a record naming another table", "kb_nodes",
       [](auto& tree) { return tree.record_as("kb_nodes", "x", "kb_links", "x", std::nullopt, {{"id", "x"}}); },
       "Record records/kb_nodes/x.json names table kb_links, expected kb_nodes"},
      {"an id that differs from the row's", "kb_nodes",
       [](auto& tree) { return tree.record_as("kb_nodes", "x", "kb_nodes", "x", std::nullopt, {{"id", "y"}}); },
       "Record records/kb_nodes/x.json has a key that does not match its id"},
      {"a row without its id", "kb_nodes",
       [](auto& tree) { return tree.record_as("kb_nodes", "x", "kb_nodes", "x", std::nullopt, {{"title", "T"}}); },
       "Record records/kb_nodes/x.json has a key that does not match its id"},
      {"a case link keyed by one value", "investigation_links",
       [](auto& tree) {
         // The key of a case link is made of four values joined by "|", such as
         // inv-1|equipment|eq-1|cause. The investigation id alone is therefore never a match, even
         // though it agrees with the row.
         return tree.record_as("investigation_links", "l", "investigation_links", "inv-1", std::nullopt,
                               {{"investigation_id", "inv-1"}, {"entity_type", "equipment"}, {"entity_id", "eq-1"},
                                {"link_role", "cause"}});
       },
       "Record records/investigation_links/l.json has a key that does not match its id"},
      {"a file that is not JSON", "kb_nodes",
       [](auto& tree) {
         tree.put("records/kb_nodes/bad.json", "{not json");
         return std::string("records/kb_nodes/bad.json");
       },
       "Record records/kb_nodes/bad.json: "},
  };
  for (const auto& k : cases) {
    Importer im;
    k.write(im.tree);
    im.import({k.table});
    // Has to be an ASSERT, since warnings[0] is read next. A failure ends the whole test, so the
    // cases after it do not run.
    ASSERT_EQ(im.report.warnings.size(), 1u) << k.name;
    // The text after the path comes from the JSON parser, so only the start of the warning is
    // compared. For this case the table's warning text merely selects the branch; the wording
    // expected is the one below, beginning with "Unreadable record".
    if (k.warning.starts_with("Record records/kb_nodes/bad.json"))
      EXPECT_EQ(im.report.warnings[0].rfind("Unreadable record records/kb_nodes/bad.json: ", 0), 0u)
          << im.report.warnings[0];
    else
      EXPECT_EQ(im.report.warnings[0], k.warning) << k.name;
    const auto& counts = im.report.per_table.at(k.table);
    EXPECT_EQ(counts.inserted + counts.updated + counts.unchanged + counts.kept_local, 0u) << k.name;
    EXPECT_EQ(im.report.left_out_of_space + im.report.skipped_deleted + im.report.waiting_for_space, 0u) << k.name;
  }
}

// Two computers that each made the same slot must settle on one id without asking each other, so
// the smaller text wins: a3 over b7, whichever side holds it. The incoming slot is the newer one
// in both cases, which shows that the stamp does not decide.
TEST(TableImportTest, SpineSlotsTakeTheSmallerIdOnEveryComputer) {
  struct Case {
    const char* name;
    const char* local;
    const char* incoming;
  };
  const Case cases[] = {{"the incoming id is smaller", "b7", "a3"}, {"the local id is smaller", "a3", "b7"}};
  for (const auto& k : cases) {
    Importer im;
    const std::string local = k.local, incoming = k.incoming;
    const std::string winner = std::min(local, incoming), loser = std::max(local, incoming);
    // Seeds every kind of reference that has to follow the winner: a child slot and a node on the
    // local id, and n-early, which already names the incoming id before that slot exists here.
    im.sql("INSERT INTO spine_slots (id, org_id, equipment_key, title, kind, origin, updated_at) VALUES ('" + local +
           "', 'org-1', 'etch-01', 'Vacuum', 'subsystem', 'user', '2026-02-01T00:00:00.000Z');"
           "INSERT INTO spine_slots (id, org_id, equipment_key, parent_id, title, kind, origin) VALUES ('child', "
           "'org-1', 'etch-01', '" + local + "', 'Pump', 'part', 'user');"
           "INSERT INTO sync_seen (table_name, record_id, ts) VALUES ('spine_slots', '" + local +
           "', '2026-02-01T00:00:00.000Z');"
           "INSERT INTO kb_nodes (id, org_id, node_type, title, content, spine_slot_id) VALUES "
           "('n-local', 'org-1', 'fact', 'L', 'C', '" + local + "'), ('n-early', 'org-1', 'fact', 'E', 'C', '" +
           incoming + "');");
    im.tree.record("spine_slots", {{"id", incoming}, {"org_id", "org-1"}, {"equipment_key", "etch-01"},
                                   {"title", "Vacuum"}, {"kind", "subsystem"}, {"origin", "user"},
                                   {"updated_at", "2026-02-02T00:00:00.000Z"}});
    // n-in arrives naming the incoming id. When the local a3 wins over an incoming b7, its
    // reference has to be changed on the way in, which is why the slots are imported before the
    // nodes.
    im.tree.record("kb_nodes", node("n-in", "2026-02-02T00:00:00.000Z", {{"spine_slot_id", incoming}}));
    im.import({"spine_slots", "kb_nodes"});

    EXPECT_EQ(im.count("SELECT count(*) FROM spine_slots WHERE title = 'Vacuum'"), 1) << k.name;
    EXPECT_EQ(im.count("SELECT count(*) FROM spine_slots WHERE id = '" + winner + "'"), 1) << k.name;
    EXPECT_EQ(im.count("SELECT count(*) FROM spine_slots WHERE id = '" + loser + "'"), 0) << k.name;
    EXPECT_EQ(im.text("SELECT parent_id FROM spine_slots WHERE id = 'child'"), winner) << k.name;
    // The three are n-local, n-early and n-in. In either case at least one of them started on the
    // losing id, so a reference left behind lowers the count.
    EXPECT_EQ(im.count("SELECT count(*) FROM kb_nodes WHERE spine_slot_id = '" + winner + "'"), 3) << k.name;
    EXPECT_EQ(im.matched("spine_slots"), 1u) << k.name;
    // Replacing local b7 by incoming a3 counts as an insert. When local a3 stays, nothing is
    // inserted and rekeyed_slots maps b7 to a3 instead. Both outcomes count as one match.
    EXPECT_EQ(im.report.per_table.at("spine_slots").inserted, local == loser ? 1u : 0u) << k.name;
    if (local == loser)  // the replaced local slot leaves no seen stamp behind
      EXPECT_EQ(im.count("SELECT count(*) FROM sync_seen WHERE record_id = '" + local + "'"), 0) << k.name;
    else
      EXPECT_EQ(im.report.rekeyed_slots.at(incoming), local) << k.name;
  }
}

// The later of deletion and edit wins, and a tie goes to the deletion. With the deletion at 10:00,
// an edit at 10:05 brings the node back and removes the tombstone; edits at 09:55 and at 10:00 are
// skipped and the tombstone stays, so the node remains deleted in later imports too.
TEST(TableImportTest, LocalDeletionAgainstIncomingEdits) {
  struct Case {
    const char* name;
    const char* edited_there;
    bool comes_back;
  };
  const Case cases[] = {
      {"edited there after the deletion here", "2026-03-01T10:05:00.000Z", true},
      {"edited there before the deletion here", "2026-03-01T09:55:00.000Z", false},
      {"edited there at the deletion time", "2026-03-01T10:00:00.000Z", false},
  };
  for (const auto& k : cases) {
    Importer im;
    im.sql(
        "INSERT INTO sync_tombstones (table_name, record_id, deleted_at) VALUES ('kb_nodes', 'n-1', "
        "'2026-03-01T10:00:00.000Z')");
    im.tree.record("kb_nodes", node("n-1", k.edited_there));
    im.import({"kb_nodes"});
    EXPECT_EQ(im.count("SELECT count(*) FROM kb_nodes WHERE id = 'n-1'"), k.comes_back ? 1 : 0) << k.name;
    EXPECT_EQ(im.count("SELECT count(*) FROM sync_tombstones WHERE record_id = 'n-1'"), k.comes_back ? 0 : 1)
        << k.name;
    EXPECT_EQ(im.report.skipped_deleted, k.comes_back ? 0u : 1u) << k.name;
    EXPECT_EQ(im.report.inserted, k.comes_back ? 1u : 0u) << k.name;
  }

  // A case link has no stamp: its deletion always stands.
  Importer im;
  // The tombstone's record_id must list the key values in the order investigation_id, entity_type,
  // entity_id, link_role. Its date lies years back to show that age does not weaken it.
  im.sql(R"sql(
    INSERT INTO investigations (id, org_id, title, created_by) VALUES ('inv-1', 'org-1', 'Case', 'user-1');
    INSERT INTO sync_tombstones (table_name, record_id, deleted_at)
      VALUES ('investigation_links', 'inv-1|equipment|eq-1|cause', '2020-01-01');
  )sql");
  im.tree.record("investigation_links", {{"investigation_id", "inv-1"}, {"entity_type", "equipment"},
                                         {"entity_id", "eq-1"}, {"link_role", "cause"}});
  im.import({"investigation_links"});
  EXPECT_EQ(im.report.skipped_deleted, 1u);
  EXPECT_EQ(im.count("SELECT count(*) FROM investigation_links"), 0);
}

// Both sides registered etch-01 under different ids. The rows are paired by equipment key, so no
// second etch-01 appears and the local display name stays; r-new, whose key is unknown here, is
// inserted as usual.
TEST(TableImportTest, SameThingUnderAnotherIdIsMatchedByNaturalKey) {
  Importer im;
  im.sql(R"sql(
    INSERT INTO equipment_registry (id, org_id, equipment_key, display_name) VALUES ('r-here', 'org-1', 'etch-01', 'Etch');
  )sql");
  im.tree.record("equipment_registry", {{"id", "r-there"}, {"org_id", "org-1"}, {"equipment_key", "etch-01"},
                                        {"display_name", "Etcher"}, {"updated_at", "2026-03-01T08:00:00.000Z"}});
  im.tree.record("equipment_registry", {{"id", "r-new"}, {"org_id", "org-1"}, {"equipment_key", "cvd-02"},
                                        {"display_name", "CVD"}, {"updated_at", "2026-03-01T08:00:00.000Z"}});
  im.import({"equipment_registry"});
  EXPECT_EQ(im.count("SELECT count(*) FROM equipment_registry WHERE equipment_key = 'etch-01'"), 1);
  EXPECT_EQ(im.text("SELECT display_name FROM equipment_registry WHERE equipment_key = 'etch-01'"), "Etch");
  EXPECT_EQ(im.matched("equipment_registry"), 1u);
  // The stamp is stored under the incoming id, so sync_seen can hold ids that have no row of their
  // own in the table. Code that tidies sync_seen must not take such entries for leftovers.
  EXPECT_EQ(im.text("SELECT ts FROM sync_seen WHERE table_name = 'equipment_registry' AND record_id = 'r-there'"),
            "2026-03-01T08:00:00.000Z");
  EXPECT_EQ(im.report.per_table.at("equipment_registry").inserted, 1u);  // r-new
}

TEST(TableImportTest, ColumnsThisSchemaLacksAreListedOnceAndLeftOut) {
  Importer im;
  im.tree.record("kb_nodes", node("n-1", "2026-03-01T08:00:00.000Z", {{"zeta_score", 1}}));
  im.tree.record("kb_nodes", node("n-2", "2026-03-01T08:00:00.000Z", {{"alpha_note", "x"}, {"zeta_score", 2}}));
  im.import({"kb_nodes"});
  // The order is that of first meeting, not the alphabet: n-1 brings zeta_score, then n-2 adds
  // alpha_note, and its own zeta_score is not listed again.
  EXPECT_EQ(im.report.dropped_columns.at("kb_nodes"), (std::vector<std::string>{"zeta_score", "alpha_note"}));
  EXPECT_EQ(im.report.inserted, 2u);
  EXPECT_EQ(im.text("SELECT title FROM kb_nodes WHERE id = 'n-2'"), "T n-2");
}

// Both stamps, 08:30 here and 08:10 there, lie after the last sync at 08:00, so neither side may
// simply replace the other. The base record tells who changed what: the title on both sides, the
// content only here, the status only there.
TEST(TableImportTest, BothSidesChangedMergeFieldByFieldAndKeepAConflict) {
  Importer im;
  testing::SyncTreeBuilder base;
  // The base tree stands for the records as last synced and is separate from the incoming tree. It
  // must hold its record before the import runs and live until the import is over.
  im.context.base_reader = folder_base_reader(base.root());
  const char* synced = "2026-03-01T08:00:00.000Z";
  base.record("kb_nodes", node("n-1", synced, {{"title", "Base"}, {"content", "Base body"}, {"status", "draft"}}));
  im.sql(R"sql(
    INSERT INTO kb_nodes (id, org_id, node_type, title, content, status, created_at, updated_at) VALUES
      ('n-1', 'org-1', 'fact', 'Mine', 'My body', 'draft', '2026-01-01T00:00:00.000Z', '2026-03-01T08:30:00.000Z');
    INSERT INTO sync_seen (table_name, record_id, ts) VALUES ('kb_nodes', 'n-1', '2026-03-01T08:00:00.000Z');
  )sql");
  im.tree.record("kb_nodes", node("n-1", "2026-03-01T08:10:00.000Z",
                                  {{"title", "Theirs"}, {"content", "Base body"}, {"status", "approved"}}));
  im.import({"kb_nodes"});

  // The local side is newer: it wins the field both changed; each side keeps
  // what only it changed.
  EXPECT_EQ(im.text("SELECT title || '/' || content || '/' || status FROM kb_nodes WHERE id = 'n-1'"),
            "Mine/My body/approved");
  // The merged row equals neither side's version, so it gets the import's own time, 09:00, which
  // is later than both 08:30 and 08:10. The seen stamp is set to the same value.
  EXPECT_EQ(im.text("SELECT updated_at FROM kb_nodes WHERE id = 'n-1'"), kNow);
  EXPECT_EQ(im.text("SELECT ts FROM sync_seen WHERE record_id = 'n-1'"), kNow);
  // Only the title is listed, as the other two fields were changed on one side and merged without
  // loss. In the report such a row counts as a conflict and as kept_local, not as merged.
  EXPECT_EQ(im.count("SELECT count(*) FROM sync_conflicts"), 1);
  EXPECT_EQ(im.text("SELECT kept || ' ' || fields_json || ' ' || remote_machine FROM sync_conflicts"),
            "local [\"title\"] m-there");
  EXPECT_EQ(im.report.conflicts, 1u);
  EXPECT_EQ(im.report.merged, 0u);
  EXPECT_EQ(im.report.per_table.at("kb_nodes").kept_local, 1u);
  EXPECT_EQ(im.report.kept_local, 1u);
}

// With at most one side changed since the last sync, no base is needed and no conflict may be
// recorded. In each case seen_after is the stamp of the row that ends up here: the incoming 08:00
// when theirs is taken, the local 08:30 when ours is kept.
TEST(TableImportTest, DecisionsWithoutFieldMerge) {
  struct Case {
    const char* name;
    const char* local_stamp;  // none: no local row
    const char* incoming_stamp;
    const char* incoming_title;
    const char* title_after;
    const char* seen_after;
    // A pointer to member lets each case name the one counter it must raise, so a single line in
    // the loop checks them all.
    std::uint64_t TableCounts::*counter;
  };
  const Case cases[] = {
      {"a new record", nullptr, "2026-03-01T08:00:00.000Z", "New", "New", "2026-03-01T08:00:00.000Z",
       &TableCounts::inserted},
      {"the same record", "2026-03-01T08:00:00.000Z", "2026-03-01T08:00:00.000Z", "T n-1", "T n-1",
       "2026-03-01T08:00:00.000Z", &TableCounts::unchanged},
      {"a newer edit there", "2026-03-01T07:00:00.000Z", "2026-03-01T08:00:00.000Z", "Theirs", "Theirs",
       "2026-03-01T08:00:00.000Z", &TableCounts::updated},
      {"a newer edit here", "2026-03-01T08:30:00.000Z", "2026-03-01T07:00:00.000Z", "Theirs", "T n-1",
       "2026-03-01T08:30:00.000Z", &TableCounts::kept_local},
  };
  for (const auto& k : cases) {
    Importer im;
    // The seen stamp is the earlier of the two, which makes the side holding it the unchanged one.
    // With 07:00 here and 08:00 there, seen is 07:00 and only the incoming side changed; with
    // 08:30 here and 07:00 there, only the local side did. Comparing as text works because the
    // stamps have one fixed width and zone.
    if (k.local_stamp) {
      // Seen as it stands here: only one side changed since the last sync.
      im.sql(std::string("INSERT INTO kb_nodes (id, org_id, node_type, title, content, created_at, updated_at) "
                         "VALUES ('n-1', 'org-1', 'fact', 'T n-1', 'C', '2026-01-01T00:00:00.000Z', '") +
             k.local_stamp + "'); INSERT INTO sync_seen (table_name, record_id, ts) VALUES ('kb_nodes', 'n-1', '" +
             (std::string(k.local_stamp) < k.incoming_stamp ? k.local_stamp : k.incoming_stamp) + "');");
    }
    im.tree.record("kb_nodes", node("n-1", k.incoming_stamp, {{"title", k.incoming_title}}));
    im.import({"kb_nodes"});
    EXPECT_EQ(im.text("SELECT title FROM kb_nodes WHERE id = 'n-1'"), k.title_after) << k.name;
    EXPECT_EQ(im.text("SELECT ts FROM sync_seen WHERE record_id = 'n-1'"), k.seen_after) << k.name;
    EXPECT_EQ(im.report.per_table.at("kb_nodes").*(k.counter), 1u) << k.name;
    EXPECT_EQ(im.report.conflicts, 0u) << k.name;
  }
}

// Puts every outcome into one pass over kb_nodes: n-same is unchanged, n-theirs updated, n-mine
// kept, n-both merged with a conflict, and two nodes are new. The full-text index must then match
// the final rows, not the incoming ones.
TEST(TableImportTest, TheNodesPassLeavesTheFullTextIndexAsItsTriggersWould) {
  Importer im;
  testing::SyncTreeBuilder base;
  im.context.base_reader = folder_base_reader(base.root());
  const char* synced = "2026-03-01T07:00:00.000Z";
  // Only n-both needs a base record, being the only node whose two stamps, 08:30 and 08:10, are
  // both later than the seen 07:00.
  base.record("kb_nodes", node("n-both", synced, {{"title", "Base"}, {"content", "Base foreline"}}));
  im.sql(R"sql(
    INSERT INTO kb_nodes (id, org_id, node_type, title, content, created_at, updated_at) VALUES
      ('n-same', 'org-1', 'fact', 'T n-same', 'Chamber seasoning', '2026-01-01T00:00:00.000Z',
       '2026-03-01T07:00:00.000Z'),
      ('n-theirs', 'org-1', 'fact', 'T n-theirs', 'Old wording', '2026-01-01T00:00:00.000Z',
       '2026-03-01T07:00:00.000Z'),
      ('n-mine', 'org-1', 'fact', 'T n-mine', 'Local wording', '2026-01-01T00:00:00.000Z', '2026-03-01T08:30:00.000Z'),
      ('n-both', 'org-1', 'fact', 'Mine', 'Base foreline', '2026-01-01T00:00:00.000Z', '2026-03-01T08:30:00.000Z');
    INSERT INTO sync_seen (table_name, record_id, ts) VALUES
      ('kb_nodes', 'n-same', '2026-03-01T07:00:00.000Z'), ('kb_nodes', 'n-theirs', '2026-03-01T07:00:00.000Z'),
      ('kb_nodes', 'n-mine', '2026-03-01T07:00:00.000Z'), ('kb_nodes', 'n-both', '2026-03-01T07:00:00.000Z');
  )sql");
  im.tree.record("kb_nodes", node("n-same", synced, {{"content", "Chamber seasoning"}}));
  im.tree.record("kb_nodes", node("n-theirs", "2026-03-01T08:00:00.000Z", {{"content", "New plasma wording"}}));
  im.tree.record("kb_nodes", node("n-mine", synced, {{"content", "Their plasma wording"}}));
  im.tree.record("kb_nodes",
                 node("n-both", "2026-03-01T08:10:00.000Z", {{"title", "Theirs"}, {"content", "Plasma foreline"}}));
  im.tree.record("kb_nodes", node("n-new-1", "2026-03-01T08:00:00.000Z", {{"content", "Plasma strike"}}));
  im.tree.record("kb_nodes", node("n-new-2", "2026-03-01T08:00:00.000Z", {{"content", "Pump seasoning"}}));
  im.import({"kb_nodes"});

  const auto& counts = im.report.per_table.at("kb_nodes");
  EXPECT_EQ(counts.inserted, 2u);
  EXPECT_EQ(counts.updated, 1u);
  EXPECT_EQ(counts.unchanged, 1u);
  // These are n-mine and n-both: a merge in which the local side wins the conflict is counted here
  // as well.
  EXPECT_EQ(counts.kept_local, 2u);
  EXPECT_EQ(im.report.conflicts, 1u);
  // Gives the matching ids in id order, joined by spaces. The join on rowid hides index entries
  // whose node is gone, so this alone cannot prove the index right; the full comparison at the end
  // covers that.
  auto found = [&](const std::string& word) {
    return db::with_database(im.t->database(), [&](db::Connection& c) {
      std::string ids;
      c.for_each("SELECT n.id FROM kb_nodes_fts f JOIN kb_nodes n ON n.rowid = f.rowid WHERE kb_nodes_fts MATCH ?1 "
                 "ORDER BY n.id",
                 {db::Value(word)}, [&](db::Statement& s) { ids += (ids.empty() ? "" : " ") + s.text(0); });
      return ids;
    });
  };
  // n-both is found because its content was changed only there and so was taken over, though its
  // title stayed local. n-mine is absent: the incoming text with this word lost to the local edit.
  EXPECT_EQ(found("plasma"), "n-both n-new-1 n-theirs");
  EXPECT_EQ(found("seasoning"), "n-new-2 n-same");
  // The word stood in the replaced content of n-theirs, so a hit would mean that the old entry was
  // not removed. The search for "base" below checks the same for n-both.
  EXPECT_EQ(found("old"), "");
  EXPECT_EQ(found("local"), "n-mine");
  EXPECT_EQ(found("base"), "");
  db::with_database(im.t->database(), [](db::Connection& c) {
    // Read before the rebuilt contents are asked for, so that what the import left is compared and
    // not anything the second call may change.
    const auto held = testing_import::node_index_contents(c);
    EXPECT_EQ(held, testing_import::rebuilt_node_index_contents(c));
  });
}

// None of these records may change a row, raise a table counter or give a warning. The first three
// count as left out of the space; the profile with an unknown owner is passed over without even
// that, hence its 0.
TEST(TableImportTest, RecordsPassedOverForTheirSpace) {
  struct Case {
    const char* name;
    const char* table;
    Json row;
    std::uint64_t left_out;
  };
  const Case cases[] = {
      {"a row of a team space", "kb_nodes", node("n-x", "2026-03-01T08:00:00.000Z", {{"org_id", "team-a"}}), 1},
      {"a key held here by a row of a team space", "kb_nodes", node("n-team", "2026-03-01T08:00:00.000Z"), 1},
      {"a row once moved out of this space", "kb_nodes", node("n-moved", "2026-03-01T08:00:00.000Z"), 1},
      {"a profile whose owner is not a user here", "workflow_profiles",
       {{"id", "p-1"}, {"org_id", "org-1"}, {"scope", "user"}, {"owner_user_id", "user-zz"}, {"name", "P"},
        {"profile_json", "{}"}, {"updated_at", "2026-03-01T08:00:00.000Z"}},
       0},
  };
  for (const auto& k : cases) {
    Importer im;
    // One seed serves all cases. n-team arrives claiming org-1, but the local row with that id
    // belongs to team-a and must not be touched by an import of org-1. n-moved has no row here,
    // only the note of its move, and that alone keeps it from coming back.
    im.sql(R"sql(
      INSERT INTO organizations (id, name, slug, kind) VALUES ('team-a', 'A', 'a', 'team');
      INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n-team', 'team-a', 'fact', 'T', 'C');
      INSERT INTO sync_moves (table_name, record_id, from_space, to_space, moved_at)
        VALUES ('kb_nodes', 'n-moved', 'org-1', 'team-a', '2026-02-01');
    )sql");
    im.tree.record(k.table, k.row);
    im.import({k.table});
    EXPECT_EQ(im.report.left_out_of_space, k.left_out) << k.name;
    const auto& counts = im.report.per_table.at(k.table);
    EXPECT_EQ(counts.inserted + counts.updated + counts.unchanged + counts.kept_local, 0u) << k.name;
    EXPECT_TRUE(im.report.warnings.empty()) << k.name;
  }
}

// The session's org_id is the space being imported, but its space_id names a team that is not in
// this database, and that is enough to hold it back.
TEST(TableImportTest, ChatsWaitForATeamSpaceThisComputerLacks) {
  Importer im;
  im.tree.record("chat_sessions", {{"id", "s-1"}, {"user_id", "user-1"}, {"org_id", "org-1"}, {"space_id", "team-x"},
                                   {"updated_at", "2026-03-01T08:00:00.000Z"}});
  for (const char* id : {"m-1", "m-2"})
    im.tree.record("chat_messages", {{"id", id}, {"session_id", "s-1"}, {"role", "user"}, {"content", "hi"},
                                     {"created_at", "2026-03-01T08:00:00.000Z"}});
  im.import({"chat_sessions", "chat_messages"});
  // One session and its two messages. The messages name no space themselves and wait because their
  // session does, while the awaited space is listed once, as the references form a set.
  EXPECT_EQ(im.report.waiting_for_space, 3u);
  EXPECT_EQ(im.report.awaited_references, (std::set<std::string>{"space:team-x"}));
  EXPECT_EQ(im.count("SELECT count(*) FROM chat_sessions WHERE id = 's-1'"), 0);
  EXPECT_EQ(im.report.per_table.at("chat_messages").inserted, 0u);
}

// The incoming storage_path belongs to the other computer's disk and is never taken over. The path
// is built anew from the data directory, session id, attachment id and file name, as in
// chat-attachments/s-1/a-plain/photo.png; a file name with a folder part, such as sub/photo.png,
// cannot be placed.
TEST(TableImportTest, FileLocationsArePlacedInThisDataDirectory) {
  Importer im;
  const auto data = path_text(im.t.data_dir);
  im.sql(R"sql(
    INSERT INTO chat_sessions (id, user_id, org_id) VALUES ('s-1', 'user-1', 'org-1');
    INSERT INTO chat_attachments (id, session_id, filename, mime_type, size_bytes, storage_path, created_at)
      VALUES ('a-kept', 's-1', 'old.png', 'image/png', 1, '/local/kept.png', '2026-01-01T00:00:00.000Z');
  )sql");
  auto attachment = [](const char* id, const char* filename) {
    return Json{{"id", id},          {"session_id", "s-1"},       {"filename", filename},
                {"mime_type", "image/png"}, {"size_bytes", 1},   {"storage_path", "/home/bob/.zelt/x.png"},
                {"created_at", "2026-03-01T08:00:00.000Z"}};
  };
  im.tree.record("chat_attachments", attachment("a-plain", "photo.png"));
  im.tree.record("chat_attachments", attachment("a-new", "sub/photo.png"));
  im.tree.record("chat_attachments", attachment("a-kept", "sub/photo.png"));
  im.tree.record("kb_documents", {{"id", "d-1"}, {"org_id", "org-1"}, {"filename", "manual.pdf"},
                                  {"original_name", "Manual.pdf"}, {"mime_type", "application/pdf"},
                                  {"file_path", "manual.pdf"}, {"file_size", 10}, {"uploaded_by", "user-1"},
                                  {"updated_at", "2026-03-01T08:00:00.000Z"}});
  im.import({"kb_documents", "chat_attachments"});

  EXPECT_EQ(im.text("SELECT storage_path FROM chat_attachments WHERE id = 'a-plain'"),
            data + "/chat-attachments/s-1/a-plain/photo.png");
  EXPECT_EQ(im.text("SELECT file_path FROM kb_documents WHERE id = 'd-1'"), data + "/documents/manual.pdf");
  // A location that cannot be placed here is never kept: the local value stays,
  // or the row names no file.
  EXPECT_EQ(im.text("SELECT storage_path FROM chat_attachments WHERE id = 'a-new'"), "");
  // Only the location is refused. The rest of the record is still merged, as the new filename
  // shows, so the filename and the stored path of a row need not agree.
  EXPECT_EQ(im.text("SELECT storage_path FROM chat_attachments WHERE id = 'a-kept'"), "/local/kept.png");
  EXPECT_EQ(im.text("SELECT filename FROM chat_attachments WHERE id = 'a-kept'"), "sub/photo.png");
  // a-new was written to the tree before a-kept, yet its warning comes second: the warnings follow
  // the order of the file names.
  const std::vector<std::string> warnings = {
      "Record records/chat_attachments/a-kept.json gives a file location that cannot be placed in this computer's "
      "data folder; it was not used.",
      "Record records/chat_attachments/a-new.json gives a file location that cannot be placed in this computer's "
      "data folder; it was not used.",
  };
  EXPECT_EQ(im.report.warnings, warnings);
}

Json index_row(const std::string& id, const std::string& key, const std::string& content, const std::string& stamp) {
  return {{"id", id},           {"org_id", "org-1"},       {"equipment_key", "etch-01"}, {"index_key", key},
          {"title", "Index"},   {"display_name", "Index"}, {"content_md", content},      {"version", 1},
          {"updated_at", stamp}};
}

// The stamp is fixed at 07:00, so the incoming rows of the test below, at 08:00 and later, are
// always the newer ones. The arguments go into the SQL as they are and must hold no single quotes.
std::string insert_index(const std::string& id, const std::string& key, const std::string& content) {
  return "INSERT INTO knowledge_indexes (id, org_id, equipment_key, index_key, title, display_name, content_md, "
         "updated_at) VALUES ('" + id + "', 'org-1', 'etch-01', '" + key + "', 'Index', 'Index', '" + content +
         "', '2026-03-01T07:00:00.000Z');";
}

TEST(TableImportTest, KnowledgeIndexesMeetTheirTwins) {
  {  // Deleted here, edited there later, while a twin holds its key: the twin takes its paragraphs.
    // The edit at 08:05 beats the deletion at 08:00, so the record would come back, but k-here
    // already holds the key root for etch-01. Instead of a second row, B is added to A after a
    // blank line, and the stamp is kept under k-there.
    Importer im;
    im.sql(insert_index("k-here", "root", "A") +
           "INSERT INTO sync_tombstones (table_name, record_id, deleted_at) VALUES ('knowledge_indexes', 'k-there', "
           "'2026-03-01T08:00:00.000Z');");
    im.tree.record("knowledge_indexes", index_row("k-there", "root", "B", "2026-03-01T08:05:00.000Z"));
    im.import({"knowledge_indexes"});
    EXPECT_EQ(im.text("SELECT content_md FROM knowledge_indexes WHERE id = 'k-here'"), "A\n\nB");
    EXPECT_EQ(im.count("SELECT count(*) FROM knowledge_indexes WHERE id = 'k-there'"), 0);
    EXPECT_EQ(im.matched("knowledge_indexes"), 1u);
    EXPECT_EQ(im.text("SELECT ts FROM sync_seen WHERE record_id = 'k-there'"), "2026-03-01T08:05:00.000Z");
  }
  {  // Renamed there onto the key of another local index: it keeps its own key here.
    Importer im;
    im.sql(insert_index("k-1", "root", "A") + insert_index("k-2", "faults", "F"));
    // Taking the new key would give etch-01 two indexes named faults, as k-2 holds it. The rest of
    // the edit still applies: k-1 takes the stamp 08:00 and counts both as updated and as a match.
    im.tree.record("knowledge_indexes", index_row("k-1", "faults", "A", "2026-03-01T08:00:00.000Z"));
    im.import({"knowledge_indexes"});
    EXPECT_EQ(im.text("SELECT index_key FROM knowledge_indexes WHERE id = 'k-1'"), "root");
    EXPECT_EQ(im.text("SELECT updated_at FROM knowledge_indexes WHERE id = 'k-1'"), "2026-03-01T08:00:00.000Z");
    EXPECT_EQ(im.matched("knowledge_indexes"), 1u);
    EXPECT_EQ(im.report.per_table.at("knowledge_indexes").updated, 1u);
  }
}

// The role is part of the record key, so the two links have different record ids, yet they join
// the same case and equipment. The local role stays, and the incoming link counts as unchanged,
// not as an insert.
TEST(TableImportTest, CaseLinkDifferingOnlyInItsRoleKeepsTheLocalLink) {
  Importer im;
  im.sql(R"sql(
    INSERT INTO investigations (id, org_id, title, created_by) VALUES ('inv-1', 'org-1', 'Case', 'user-1');
    INSERT INTO investigation_links (investigation_id, entity_type, entity_id, link_role)
      VALUES ('inv-1', 'equipment', 'eq-1', 'cause');
  )sql");
  im.tree.record("investigation_links", {{"investigation_id", "inv-1"}, {"entity_type", "equipment"},
                                         {"entity_id", "eq-1"}, {"link_role", "context"}});
  im.import({"investigation_links"});
  EXPECT_EQ(im.text("SELECT link_role FROM investigation_links"), "cause");
  EXPECT_EQ(im.report.per_table.at("investigation_links").unchanged, 1u);
  EXPECT_EQ(im.report.inserted, 0u);
}

}  // namespace
}  // namespace zelt::sync
