/*
 * Checks that the list of pending repository changes foretells what an import then does. Each
 * scenario fills a local database and a tree from another computer, takes the list, makes sure
 * that taking it changed no file, and then imports into the same database. The import builds a
 * second list from its own plans, which must read the same as the first, and the rows and files
 * afterwards must fit the kinds listed. The list has to come before the import, which uses up the
 * differences it reports. Smaller tests pin down the detail text, the summary's order and cut, the
 * evidence keys and the credit for findings.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>

#include <fmt/format.h>

#include "core/files.h"
#include "sync/export/change_stamps.h"
#include "sync/import/file_import.h"
#include "sync/import/import_apply.h"
#include "sync/import/incoming_changes.h"
#include "sync/import_tree_fixture.h"
#include "sync/tables/row_access.h"
#include "sync/tables/synced_tables.h"
#include "sync/tree/metadata_files.h"
#include "sync/tree/record_files.h"

namespace zelt::sync {
namespace {

namespace fs = std::filesystem;

using testing_import::fixed_time;

// The three stamps rise in this order and share one fixed-width UTC form, so they sort the same as
// text and as times. The scenarios rely on that to say which side is newer.
constexpr const char* kSeen = "2026-02-01T10:00:00.000Z";
constexpr const char* kLater = "2026-02-10T10:00:00.000Z";
constexpr const char* kLatest = "2026-02-20T10:00:00.000Z";

// A node of the other computer's tree, made at kSeen.
Json incoming_node(const std::string& id, const std::string& updated_at, Json extra = Json::object(),
                   const std::string& org = "org-1") {
  Json row = {{"id", id},         {"org_id", org},         {"node_type", "fact"}, {"title", "T " + id},
              {"content", "C"},   {"created_at", kSeen},   {"updated_at", updated_at}};
  // An extra field replaces a default of the same name, or is added if there is none.
  for (auto it = extra.begin(); it != extra.end(); ++it) row[it.key()] = it.value();
  return row;
}

// Every file below a folder with its bytes and modification time.
std::map<std::string, std::string> folder_state(const fs::path& root) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  // A folder that does not exist counts as empty; the iterator below would throw on it.
  if (!fs::exists(root, ec)) return out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    // SQLite's shared-memory index of the log changes with every read.
    if (!it->is_regular_file() || it->path().string().ends_with("-shm")) continue;
    // The time is kept beside the bytes, so a file rewritten with the same content can still show
    // up as changed.
    const auto stamp = file_modified_stamp(it->path());
    out[fs::relative(it->path(), root).string()] = stamp + "|" + read_file_or_throw(it->path());
  }
  return out;
}

// A tree from the computer "m-there" ("Other laptop"), listed and then imported
// into the same database, the way a sync run does it.
struct ListThenImport : testing_import::ImportDb {
  explicit ListThenImport(std::string space = "org-1") {
    t.clock->set(fixed_time());
    context.space_id = std::move(space);
    context.machine_id = "m-here";
    context.data_dir = t.data_dir;
    context.app_version = "0.3.4";
    // The context holds a plain pointer, so the clock must outlive it.
    context.clock = t.clock.get();
    context.repository = true;
    Manifest manifest;
    // The manifest names the same space as the context, so a scenario that passes "team-a" gets a
    // tree for that space.
    manifest.org_id = context.space_id;
    manifest.app_version = "0.3.4";
    manifest.machine = {"m-there", "Other laptop", kSeen};
    manifest.exported_at = kLatest;
    tree_file("manifest.json", write_manifest_json(manifest));
    tree_file("machines/m-there.json", R"({"id":"m-there","name":"Other laptop"})");
  }

  fs::path workspace() const { return t.data_dir / "workspace" / context.space_id; }
  void local_file(const std::string& rel, const std::string& bytes) {
    // An output stream does not create folders, and without them it would fail silently and leave
    // no file.
    fs::create_directories((workspace() / rel).parent_path());
    // Binary mode keeps "\n" as one byte on every platform, so hashes of the literal text match
    // the file. The temporary stream closes at the end of the statement, so a stamp can be read
    // right after.
    std::ofstream(workspace() / rel, std::ios::binary) << bytes;
  }
  std::string stamp_of_local(const std::string& rel) { return file_modified_stamp(workspace() / rel); }
  // Records what the last sync saw, the baseline for telling which side has changed since. For a
  // record ts is its updated_at; for a workspace file it is the file's stamp, "|" and a short hash
  // of its bytes.
  void seen(const std::string& table, const std::string& id, const std::string& ts) {
    run([&](db::Connection& c) {
      c.run("INSERT OR REPLACE INTO sync_seen (table_name, record_id, ts, space_id) VALUES (?1, ?2, ?3, ?4)",
            {db::Value(table), db::Value(id), db::Value(ts), db::Value(context.space_id)});
    });
  }

  void local_node(const std::string& id, const std::string& content, const std::string& updated_at) {
    run([&](db::Connection& c) {
      c.run("INSERT INTO kb_nodes (id, org_id, node_type, title, content, created_at, updated_at) VALUES (?1, "
            "'org-1', 'fact', ?2, ?3, ?4, ?5)",
            {db::Value(id), db::Value("T " + id), db::Value(content), db::Value(std::string(kSeen)),
             db::Value(updated_at)});
    });
  }
  // A node synced at kSeen whose content changed here and whose title changed
  // there later; gives the row as it was at the sync.
  Json both_changed(const std::string& id) {
    local_node(id, "C", kSeen);
    seen("kb_nodes", id, kSeen);
    // Read before the update below, so it still holds content "C" and the title "T " plus the id.
    const Json base = *row("kb_nodes", id);
    sql("UPDATE kb_nodes SET content = 'Mine', updated_at = '" + std::string(kLater) + "' WHERE id = '" + id + "'");
    // Starting from the base keeps content at "C" on their side. Here only content differs from
    // the base and there only title, apart from the stamps, so the two edits do not overlap.
    Json theirs = base;
    theirs["title"] = "Theirs";
    theirs["updated_at"] = kLatest;
    tree.record("kb_nodes", theirs);
    return base;
  }

  std::map<std::string, std::string> state() {
    // The prefixes keep files of the same relative name in the two folders from overwriting each
    // other in the map.
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : folder_state(t.data_dir)) out["data/" + k] = v;
    for (const auto& [k, v] : folder_state(tree.root())) out["tree/" + k] = v;
    return out;
  }
  std::optional<Json> row(const std::string& table, const std::string& id) {
    return run([&](db::Connection& c) {
      // The descriptor is used without a null check, so the table must be one that
      // find_synced_table knows. An id without a row gives an empty optional, which the tests read
      // as "not there".
      const auto* descriptor = find_synced_table(table);
      return read_row_json(c, *descriptor, Json{{"id", id}});
    });
  }
  std::int64_t conflicts_for(const std::string& id) {
    // Counts by record id alone, whatever the table.
    return run([&](db::Connection& c) {
      return c.query_int("SELECT count(*) FROM sync_conflicts WHERE record_id = ?1", {db::Value(id)}).value_or(0);
    });
  }

  ChangeList list() {
    return run([&](db::Connection& c) { return list_pending_repository_changes(c, tree.root(), context); });
  }
  // The import as a sync run makes it: deletions and workspace files listed
  // first, the records noted from the import's own plans; gives that listing.
  ChangeList import() {
    ImportReport report;
    RecordChangeRows changes(tree.root(), context);
    run([&](db::Connection& c) {
      // Has to run before the next call, which brings the workspace files up to date; after that,
      // their differences from the tree would be gone.
      list_incoming_deletions_and_files(c, tree.root(), context, changes);
      import_workspace_files(c, tree.root(), context, "Other laptop", report);
      apply_import(c, tree.root(), context, "m-there", report, &changes);
    });
    // The rows were gathered in two passes, so they are put in order here before their text is
    // compared with the other listing.
    sort_change_rows(changes.changes().rows);
    return std::move(changes.changes());
  }

  ImportContext context;
};

// The kinds, as the checks below read them: A was absent and is there after the import, U was
// there and differs, R was there and is gone. C leaves one conflict entry for a record, or a
// second copy beside a workspace file.
struct Expected {
  std::string kind;
  std::string table;
  std::string id;
  std::string detail;
};

struct Scenario {
  const char* name;
  std::string space = "org-1";
  std::function<void(ListThenImport&)> arrange;
  std::vector<Expected> rows;
  // How many changes the listing counts without giving them a row, such as a link whose source
  // node is missing.
  std::uint64_t left_out = 0;
  // Records of the tree that are not listed and that the import must leave as they are.
  std::vector<std::pair<std::string, std::string>> untouched;
};

TEST(IncomingChangesTest, TheListingSaysWhatTheImportThenDoes) {
  const Scenario scenarios[] = {
      {"a new record", "org-1", [](auto& d) { d.tree.record("kb_nodes", incoming_node("n-new", kLater)); },
       {{"A", "kb_nodes", "n-new", ""}}},
      {"a change made only in the repository", "org-1",
       [](auto& d) {
         // The row's updated_at equals the stamp last seen, so nothing has changed on this side
         // and their title can be taken without a conflict.
         d.local_node("n-1", "C", kSeen);
         d.seen("kb_nodes", "n-1", kSeen);
         Json theirs = *d.row("kb_nodes", "n-1");
         theirs["title"] = "Theirs";
         theirs["updated_at"] = kLater;
         d.tree.record("kb_nodes", theirs);
       },
       {{"U", "kb_nodes", "n-1", "title"}}},
      {"both changed, disjoint fields, with a base", "org-1",
       [](auto& d) {
         const Json base = d.both_changed("n-2");
         const auto file = write_record_json(Record{"kb_nodes", "n-2", kSeen, "m-there", base});
         // The file is captured by value because the reader is called after this function has
         // returned; a reference would dangle.
         d.context.base_reader = [file](std::string_view rel) -> std::optional<std::string> {
           if (rel == "records/kb_nodes/n-2.json") return file;
           return std::nullopt;
         };
       },
       {{"U", "kb_nodes", "n-2", "changed on both, different fields: merged"}}},
      {"both changed, without a base", "org-1", [](auto& d) { d.both_changed("n-3"); },
       {{"C", "kb_nodes", "n-3", "changed on both; theirs is newer"}}},
      {"a tombstone against an older local edit, and against a newer one", "org-1",
       [](auto& d) {
         d.sql(std::string("INSERT INTO kb_nodes (id, org_id, node_type, title, content, updated_at) VALUES "
                           "('n-old', 'org-1', 'fact', 'Old', '', '") + kSeen + "'), ('n-new', 'org-1', 'fact', "
                           "'New', '', '" + kLatest + "')");
         // The tombstones are dated February 10. n-old, last edited on the 1st, goes; n-new,
         // edited on the 20th, stays. n-never has no row here, so there is nothing to remove and
         // nothing to list.
         d.tree.tombstone("kb_nodes", "n-old", kLater);
         d.tree.tombstone("kb_nodes", "n-new", kLater);
         d.tree.tombstone("kb_nodes", "n-never", kLater);
       },
       {{"R", "kb_nodes", "n-old", ""}},
       0,
       {{"kb_nodes", "n-new"}}},
      {"a restore newer than the tombstone", "org-1",
       [](auto& d) {
         d.sql(std::string("INSERT INTO kb_nodes (id, org_id, node_type, title, content, updated_at) VALUES "
                           "('n-back', 'org-1', 'fact', 'Back', '', '") + kSeen + "')");
         // The row is older than the tombstone, so the tombstone alone would remove it, as with
         // n-old above. The restore, ten days newer, is what keeps it.
         d.tree.tombstone("kb_nodes", "n-back", kLater);
         d.tree.restore("kb_nodes", "n-back", kLatest);
       },
       {},
       0,
       {{"kb_nodes", "n-back"}}},
      {"a new link whose source node is missing", "org-1",
       [](auto& d) {
         // The target node exists, so the missing source is the one thing that holds the link
         // back.
         d.sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n-t', 'org-1', 'fact', 'T', '')");
         d.tree.record("kb_links", Json{{"id", "l-1"}, {"source_node_id", "n-gone"}, {"target_node_id", "n-t"},
                                        {"link_type", "related"}, {"created_at", kLater}});
       },
       {},
       1},
      {"a team space with chat records", "team-a",
       [](auto& d) {
         d.sql("INSERT INTO organizations (id, name, slug, kind) VALUES ('team-a', 'A', 'team-a', 'team')");
         // The chat session is expected neither as a row nor in left_out, and the check at the end
         // of the loop makes sure it was not imported.
         d.tree.record("chat_sessions", Json{{"id", "s-1"}, {"user_id", "user-1"}, {"org_id", "team-a"},
                                             {"title", "Theirs"}, {"updated_at", kLater}});
         d.tree.record("kb_nodes", incoming_node("n-team", kLater, Json::object(), "team-a"));
       },
       {{"A", "kb_nodes", "n-team", ""}}},
      {"workspace files arriving, changed on both sides, deleted in the repository", "org-1",
       [](auto& d) {
         d.tree_file("workspace/new.md", "hello\n");
         // The second line is the same on both sides and the first differs, which gives the "+1
         // -1" in the expected detail.
         d.local_file("both.md", "mine\nshared\n");
         d.tree_file("workspace/both.md", "theirs\nshared\n");
         d.seen("workspace", "both.md", "0:0|000000000000");
         d.local_file("gone.md", "bye\n");
         // The baseline matches the local file exactly, so the file is unedited here and its
         // absence from the tree reads as a deletion. The file must be written first, since its
         // stamp is read from disk.
         d.seen("workspace", "gone.md", d.stamp_of_local("gone.md") + "|" + short_sha256_hex("bye\n"));
       },
       {{"A", "workspace", "new.md", ""},
        {"C", "workspace", "both.md", "changed on both; both are kept, +1 -1"},
        {"R", "workspace", "gone.md", ""}}},
  };

  for (const auto& s : scenarios) {
    SCOPED_TRACE(s.name);
    // A fresh database and tree for each scenario, so nothing carries over.
    ListThenImport d(s.space);
    s.arrange(d);
    std::map<std::string, std::optional<Json>> before;
    // Workspace files have no table row to read; they are checked on disk further down.
    for (const auto& e : s.rows)
      if (e.table != "workspace") before[e.id] = d.row(e.table, e.id);
    for (const auto& [table, id] : s.untouched) before[id] = d.row(table, id);

    const auto state_before = d.state();
    const auto list = d.list();
    const auto state_after = d.state();
    for (const auto& [name, content] : state_after) {
      auto it = state_before.find(name);
      EXPECT_TRUE(it != state_before.end() && it->second == content) << "the listing changed " << name;
    }
    // The loop above finds changed and added files; a file that vanished shows only in the count.
    EXPECT_EQ(state_after.size(), state_before.size());

    // With equal counts and each expected row found below, nothing unexpected can be in the list.
    // The order of the rows is left open here.
    ASSERT_EQ(list.rows.size(), s.rows.size());
    std::set<std::string> seen_ids;
    for (const auto& e : s.rows) {
      auto it = std::find_if(list.rows.begin(), list.rows.end(),
                             [&](const ChangeRow& r) { return r.table == e.table && r.id == e.id; });
      ASSERT_NE(it, list.rows.end()) << e.id;
      EXPECT_EQ(it->kind, e.kind) << e.id;
      EXPECT_EQ(it->detail, e.detail) << e.id;
      if (e.kind != "R" || e.table != "workspace") EXPECT_EQ(it->machine, "Other laptop") << e.id;
    }
    EXPECT_EQ(list.left_out, s.left_out);

    // The run's own listing, made while importing, says the same.
    EXPECT_EQ(write_change_list(d.import()), write_change_list(list));
    for (const auto& e : s.rows) {
      if (e.table == "workspace") {
        const fs::path local = d.workspace() / e.id;
        if (e.kind == "A") EXPECT_TRUE(fs::exists(local)) << e.id;
        if (e.kind == "R") EXPECT_FALSE(fs::exists(local)) << e.id;
        // The copy's name is written out for both.md, so a scenario with another conflicting file
        // would need its own name here.
        if (e.kind == "C") EXPECT_TRUE(fs::exists(d.workspace() / "both (Other laptop).md")) << e.id;
        continue;
      }
      const auto after = d.row(e.table, e.id);
      if (e.kind == "A") EXPECT_TRUE(!before[e.id] && after) << e.id;
      if (e.kind == "U") EXPECT_TRUE(after && before[e.id] && *after != *before[e.id]) << e.id;
      if (e.kind == "C") EXPECT_EQ(d.conflicts_for(e.id), 1) << e.id;
      if (e.kind == "R") EXPECT_TRUE(before[e.id] && !after) << e.id;
    }
    // Compares whole rows, so even a changed stamp would fail.
    for (const auto& [table, id] : s.untouched) EXPECT_EQ(d.row(table, id), before[id]) << id;
    // These two checks run after each scenario, so one that really imports a link would need them
    // made conditional.
    EXPECT_EQ(d.query_int("SELECT count(*) FROM kb_links"), 0);
    EXPECT_EQ(d.query_int("SELECT count(*) FROM chat_sessions WHERE id = 's-1'"), 0);
  }
}

TEST(IncomingChangesTest, ChangedFieldsNeverNameTheStamps) {
  ListThenImport d;
  d.local_node("n-1", "C", kSeen);
  d.seen("kb_nodes", "n-1", kSeen);
  Json theirs = *d.row("kb_nodes", "n-1");
  theirs["content"] = "New";
  // created_at, updated_at and version differ as well, yet the detail must name content alone.
  theirs["created_at"] = kLater;
  theirs["updated_at"] = kLater;
  theirs["version"] = 7;
  d.tree.record("kb_nodes", theirs);
  const auto list = d.list();
  ASSERT_EQ(list.rows.size(), 1u);
  EXPECT_EQ(list.rows[0].kind, "U");
  EXPECT_EQ(list.rows[0].detail, "content");
}

TEST(IncomingChangesTest, TheSummaryKeepsCasesAndDocumentsFirstAndCutsAt300) {
  ListThenImport d;
  // Odd numbers go to Ann and even ones to Bob, 170 each. With the five cases and five documents
  // below that makes 350 changes, 50 over the cut.
  for (int i = 0; i < 340; ++i)
    d.tree.record("kb_nodes", incoming_node(fmt::format("n-{:03}", i), kLater, {{"added_by", i % 2 ? "Ann" : "Bob"}}));
  for (int i = 0; i < 5; ++i)
    d.tree.record("investigations", Json{{"id", fmt::format("c-{}", i)}, {"org_id", "org-1"}, {"title", "Case"},
                                         {"status", "open"}, {"updated_at", kLater}});
  for (int i = 0; i < 5; ++i)
    d.tree.record("kb_documents", Json{{"id", fmt::format("d-{}", i)}, {"org_id", "org-1"}, {"title", "Doc"},
                                       {"filename", "d.pdf"}, {"updated_at", kLater}});
  ImportReport report;
  d.run([&](db::Connection& c) { summarize_changes(list_pending_repository_changes(c, d.tree.root(), d.context), report); });
  ASSERT_EQ(report.rows.size(), 300u);
  // The first ten rows are the cases and documents, in either order between the two tables.
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(report.rows[i].table == "investigations" || report.rows[i].table == "kb_documents") << i;
  EXPECT_EQ(report.rows[10].table, "kb_nodes");
  // The totals add up to 340 although only 290 nodes fit in the rows, so authors are counted over
  // the full list and not over what is left after the cut.
  EXPECT_EQ(report.knowledge_by, (std::map<std::string, Count>{{"Ann", 170}, {"Bob", 170}}));
}

TEST(IncomingChangesTest, EvidenceItemsAreKeyedByUidThenTimeThenText) {
  // A uid that is not a string is passed over for the time, so 3 with "t1" gives "t:t1". Text that
  // is not a string, or an item that is not an object, ends up with the bare key "x:".
  const std::pair<Json, std::string> cases[] = {
      {Json{{"uid", "u1"}, {"at", "t"}, {"text", "x"}}, "u:u1"},
      {Json{{"uid", 3}, {"at", "t1"}, {"text", "x"}}, "t:t1"},
      {Json{{"text", "seen"}}, "x:seen"},
      {Json{{"text", 4}}, "x:"},
      {Json::array(), "x:"},
  };
  for (const auto& [item, key] : cases) EXPECT_EQ(evidence_item_key(item), key) << item.dump();
}

TEST(IncomingChangesTest, NewFindingsOfACaseAreCreditedToTheirAuthors) {
  ListThenImport d;
  d.sql(std::string("INSERT INTO investigations (id, org_id, title, status, created_by, evidence, updated_at) VALUES "
                    "('c-1', 'org-1', 'Case', 'open', 'user-1', '[{\"uid\":\"e1\",\"text\":\"old\"}]', '") + kSeen + "')");
  d.seen("investigations", "c-1", kSeen);
  // e1 is already in the local row, so three findings are new. e2 names Ann; the other two have a
  // missing or an empty author and fall to Bob, who changed the case. That gives Ann 1 and Bob 2.
  const Json evidence = Json::array({Json{{"uid", "e1"}, {"text", "old"}}, Json{{"uid", "e2"}, {"by", "Ann"}},
                                     Json{{"at", "2026-02-02"}}, Json{{"text", "no author"}, {"by", ""}}});
  // The evidence field holds JSON as text, as in the row inserted above, hence the dump.
  d.tree.record("investigations", Json{{"id", "c-1"}, {"org_id", "org-1"}, {"title", "Case"}, {"status", "open"},
                                       {"evidence", evidence.dump()}, {"changed_by", "Bob"}, {"updated_at", kLater}});
  const auto list = d.list();
  ASSERT_EQ(list.rows.size(), 1u);
  EXPECT_EQ(list.rows[0].by, "Bob");
  EXPECT_EQ(list.rows[0].findings_added, 3u);
  EXPECT_EQ(list.rows[0].findings_by, (std::map<std::string, Count>{{"Ann", 1}, {"Bob", 2}}));
}

}  // namespace
}  // namespace zelt::sync
