// The small steps the run, join and start-over commands share: the locked
// sync step, clearing a space's sync bookkeeping, the commit check, the push
// refusals, the two-step export, the chat records that would wait, and the
// local side of a first sync.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/db/slot.h"
#include "git_sync/stages/export_stages.h"
#include "git_sync/stages/local_contents.h"
#include "git_sync/stages/new_commit.h"
#include "git_sync/stages/push_callbacks.h"
#include "git_sync/stages/space_sync_state.h"
#include "git_sync/stages/sync_stage.h"
#include "git_sync/stages/waiting_chats.h"
#include "support/test_core.h"
#include "sync/space/sync_lock.h"
#include "sync/space/sync_states.h"
#include "sync/tree/folder_target.h"
#include "sync/tree/record_files.h"
#include "sync/space/space_owner.h"

namespace zelt::git_sync {
namespace {

// The team space of these tests. SetUp gives it a row in organizations, while org-1 stands for the
// personal space, so a test can tell what belongs to which.
constexpr const char* kTeam = "3c4d5e6f-1c2d-4e3f-8a9b-0c1d2e3f4a5b";

struct StageHelpersTest : ::testing::Test {
  // The context org is set to org-1 first; the cases below rely on that when they treat org-1, and
  // rows without a space, as the personal space.
  void SetUp() override {
    t.setup();
    sync::set_context_org(*t, std::string("org-1"));
    sql(std::string("INSERT INTO organizations (id, name, slug, kind) VALUES ('") + kTeam +
        "', 'Team', 'team', 'team');");
  }
  void sql(const std::string& text) {
    db::with_database(t->database(), [&](db::Connection& c) { c.exec_batch(text); });
  }
  // Reads the first column of each row as text, in the order the query gives. Callers that compare
  // whole lists therefore need an ORDER BY.
  std::vector<std::string> column(const std::string& query) {
    std::vector<std::string> out;
    db::with_database(t->database(), [&](db::Connection& c) {
      c.for_each(query, {}, [&](db::Statement& s) { out.push_back(s.text(0)); });
    });
    return out;
  }
  // Turns the outcome of a call into text that can be compared: the display text of an AppError,
  // or "ok" when nothing is thrown. Another exception type is not caught here and fails the test.
  template <class F>
  std::string error_of(F&& f) {
    try {
      f();
    } catch (const AppError& e) {
      return e.display();
    }
    return "ok";
  }
  // The space id goes into the request twice, once as the space to sync and once into its folder,
  // which lies under the test's own data directory.
  GitSyncRequest request_for(const std::string& space_id) {
    GitSyncRequest request{.app_data_dir = t.data_dir, .space_id = space_id,
                           .database = sync::DatabaseRunner(t->database())};
    request.sync_folder = SpaceSyncDir{space_id, t.data_dir / "sync", false};
    return request;
  }

  testing::TestCore t;
};

TEST_F(StageHelpersTest, ARunWhileAnotherSyncRunsIsRefusedBeforeTheSpaceIsChecked) {
  // org-9 is neither org-1 nor the team, so this request would fail the space check as well. Which
  // of the two messages comes back tells which check ran first.
  const auto someone_elses = request_for("org-9");
  {
    // The lock is held until this block ends. The same request is then repeated outside it, where
    // it gets past the lock and reaches the space check.
    const auto held = sync::try_begin_sync(*t);
    EXPECT_EQ(error_of([&] { run_sync_stage(*t, someone_elses); }), "A sync is already running");
  }
  EXPECT_EQ(error_of([&] { run_sync_stage(*t, someone_elses); }), "This space is not one of yours.");
  // The refused stage let the lock go.
  EXPECT_NO_THROW(sync::try_begin_sync(*t));
}

TEST_F(StageHelpersTest, ClearingASpacesSyncStateTakesItsOwnRowsOnly) {
  const std::string team = kTeam;
  // One space to clear, with the rows of both tables that must still be there afterwards.
  struct Case {
    std::string space;
    std::vector<std::string> seen_left;
    std::vector<std::string> conflicts_left;
  };
  // The b.md row names its team in the table name and has no space_id, so clearing the team has to
  // match on the table name too. The plain workspace row a.md belongs to the personal space and
  // outlives the clearing of the team.
  const std::vector<Case> cases = {
      // Rows without a space are the personal space's.
      {"org-1", {"kb_nodes/team-node"}, {"c-team"}},
      {team, {"kb_nodes/personal-node", "kb_nodes/unscoped-node", "workspace/a.md"}, {"c-personal", "c-unscoped"}},
  };
  for (const auto& c : cases) {
    // Both tables are emptied and filled again for each case; otherwise the second case would
    // start from what the first one left.
    sql("DELETE FROM sync_seen; DELETE FROM sync_conflicts;"
        "INSERT INTO sync_seen (table_name, record_id, ts, space_id) VALUES "
        "('kb_nodes', 'personal-node', 't', 'org-1'), ('kb_nodes', 'unscoped-node', 't', NULL), "
        "('kb_nodes', 'team-node', 't', '" + team + "'), ('workspace', 'a.md', 't', NULL), "
        "('workspace@" + team + "', 'b.md', 't', NULL);"
        "INSERT INTO sync_conflicts (id, table_name, record_id, kept, local_json, remote_json, space_id) VALUES "
        "('c-personal', 'kb_nodes', 'n', 'local', '{}', '{}', 'org-1'), "
        "('c-unscoped', 'kb_nodes', 'n', 'local', '{}', '{}', NULL), "
        "('c-team', 'kb_nodes', 'n', 'local', '{}', '{}', '" + team + "');");
    clear_space_sync_state_guarded(*t, c.space);
    // Table and record id are joined into one text and sorted by it, which is why the expected
    // lists are in alphabetical order.
    EXPECT_EQ(column("SELECT table_name || '/' || record_id FROM sync_seen ORDER BY 1"), c.seen_left) << c.space;
    EXPECT_EQ(column("SELECT id FROM sync_conflicts ORDER BY id"), c.conflicts_left) << c.space;
  }
}

TEST_F(StageHelpersTest, ASendWithoutACommitHasNothingToSend) {
  EXPECT_EQ(error_of([] { require_new_commit(std::nullopt); }), "Nothing to send");
  // A zeroed id with one marked byte is enough to see that a commit which is there comes back
  // unchanged.
  git_oid commit{};
  commit.id[0] = 7;
  EXPECT_EQ(require_new_commit(commit).id[0], 7);
}

TEST_F(StageHelpersTest, RefusedReferencesComeInTheServersOrderAndOnlyWithAMessage) {
  std::vector<std::string> rejections;
  auto callbacks = push_callbacks_with_credentials(GitCredentialsState{"https://host/r.git", "", "token"});
  EXPECT_NE(callbacks->callbacks().credentials, nullptr);
  // The callbacks start with credentials only. The hook that hears about single references is
  // added by collect_push_rejections, so a push made without that call would collect no refusals.
  EXPECT_EQ(callbacks->callbacks().push_update_reference, nullptr);
  // The vector is filled later, while the hook is being called, so it must outlive the use of the
  // callbacks.
  collect_push_rejections(*callbacks, rejections);
  const auto& cb = callbacks->callbacks();
  // libgit2 reports each pushed reference through this hook, with a null message for one the
  // server accepted. A result of 0 lets the push go on even for a refused reference, so the later
  // ones are heard too: of three calls here, the first and third leave a text "reference: message"
  // and the second leaves none.
  EXPECT_EQ(cb.push_update_reference("refs/heads/main", "non-fast-forward", cb.payload), 0);
  EXPECT_EQ(cb.push_update_reference("refs/heads/old", nullptr, cb.payload), 0);
  EXPECT_EQ(cb.push_update_reference("refs/tags/v1", "hook declined", cb.payload), 0);
  EXPECT_EQ(rejections, (std::vector<std::string>{"refs/heads/main: non-fast-forward", "refs/tags/v1: hook declined"}));
}

TEST_F(StageHelpersTest, TheSecondFinishOfOneExportFindsItsStageLost) {
  std::filesystem::create_directories(t.root->path() / "tree");
  sync::FolderTarget target(t.root->path() / "tree");
  sync::ExportContext context;
  context.space_id = "org-1";
  context.data_dir = t.data_dir;
  context.app_version = t->config().version;
  context.machine = sync::MachineIdentity{"m-a", "Lab Mac", "2026-01-01T00:00:00.000Z"};
  // The slot carries the export from its first step to its second. The records stage fills it and
  // the finishing stage empties it while setting the report, so one export can be finished once.
  ExportSlot slot;
  std::optional<sync::ExportReport> report;
  db::with_database(t->database(), [&](db::Connection& conn) {
    export_records_stage(conn, target, context, slot);
    // A failed ASSERT leaves only this lambda, not the test. The check on the report after it
    // would then fail as well, since the finishing stage was skipped.
    ASSERT_TRUE(slot.state);
    finish_export_stage(conn, target, context, slot, report);
  });
  EXPECT_TRUE(report);
  EXPECT_FALSE(slot.state);
  // The slot is empty now, and the report of the first finish is still set. The second finish must
  // go by the slot and throw, not take the old report as its own.
  EXPECT_EQ(error_of([&] {
              db::with_database(t->database(), [&](db::Connection& conn) {
                finish_export_stage(conn, target, context, slot, report);
              });
            }),
            "Export stage lost");
}

TEST_F(StageHelpersTest, OnlyChatRecordsWhoseSpaceIsMissingHereWait) {
  const auto tree = t.root->path() / "tree";
  // Writes a file below the tree and makes its folders first, since an output stream does not
  // create them.
  const auto write = [&](const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((tree / rel).parent_path());
    std::ofstream(tree / rel) << text;
  };
  // The text comes from the same record writer the sync code offers, so apart from the
  // deliberately broken file the records have the real format.
  const auto record = [](const std::string& table, const std::string& id, Json row) {
    sync::Record r{table, id, std::nullopt, "m-b", std::move(row)};
    return sync::write_record_json(r);
  };
  write("records/chat_sessions/s-here.json",
        record("chat_sessions", "s-here", {{"id", "s-here"}, {"space_id", "org-1"}}));
  write("records/chat_sessions/s-away.json",
        record("chat_sessions", "s-away", {{"id", "s-away"}, {"space_id", "space-not-joined"}}));
  // A message has no space of its own and is judged through its session: m-away follows s-away,
  // whose space is not known here, and m-here follows s-here in org-1.
  write("records/chat_messages/m-away.json",
        record("chat_messages", "m-away", {{"id", "m-away"}, {"session_id", "s-away"}}));
  write("records/chat_messages/m-here.json",
        record("chat_messages", "m-here", {{"id", "m-here"}, {"session_id", "s-here"}}));
  // A file that cannot be read as a record must neither stop the count nor add to it.
  write("records/chat_messages/broken.json", "{ not a record");
  // The space of this node is missing here too, but it is no chat record and is not counted.
  write("records/kb_nodes/n1.json", record("kb_nodes", "n1", {{"id", "n1"}, {"org_id", "space-not-joined"}}));
  const auto count = db::with_database(t->database(), [&](db::Connection& conn) {
    return count_waiting_chat_records(sync::SyncTree(tree), conn);
  });
  // The two are s-away and m-away.
  EXPECT_EQ(count, 2u);
}

TEST_F(StageHelpersTest, APersonOwnsTheirOwnSpaceWithoutAMemberRow) {
  db::with_database(t->database(), [&](db::Connection& conn) {
    // When the space id equals the person's id, that alone makes them the owner. The team has no
    // member row for person-7, so the same question is answered with no.
    EXPECT_TRUE(sync::is_space_owner(conn, "person-7", "person-7"));
    EXPECT_FALSE(sync::is_space_owner(conn, kTeam, "person-7"));
  });
}

TEST_F(StageHelpersTest, TheLocalSideCountsTheSpacesContents) {
  // Both spaces hold a node, so a count that ignored the space would give 2 instead of 1. Document
  // d2 has an empty hash: it counts as a document but has no hash to list.
  sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content, created_at, updated_at) VALUES "
      "('n1', 'org-1', 'fact', 'A', 'a', 't', 't'), ('n2', '" + std::string(kTeam) + "', 'fact', 'B', 'b', 't', 't');"
      "INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, "
      "uploaded_by, file_hash) VALUES "
      "('d1', 'org-1', 'a.pdf', 'a.pdf', 'application/pdf', 'documents/a.pdf', 1, 'user-1', 'h1'), "
      "('d2', 'org-1', 'b.pdf', 'b.pdf', 'application/pdf', 'documents/b.pdf', 1, 'user-1', ''), "
      "('d3', 'org-1', 'c.pdf', 'c.pdf', 'application/pdf', 'documents/c.pdf', 1, 'user-1', 'h3');");
  ContentSummary local;
  // The summary and the hash list start with old values on purpose. The calls must replace them:
  // machines end up empty, shared_documents goes from 9 to 0, and "old" is gone from the hashes.
  local.machines = {"stale"};
  local.shared_documents = 9;
  std::vector<std::string> hashes{"old"};
  db::with_database(t->database(), [&](db::Connection& conn) {
    count_local_contents(conn, "org-1", local);
    list_local_document_hashes(conn, "org-1", hashes);
  });
  EXPECT_EQ(local.documents, 3u);
  EXPECT_EQ(local.nodes, 1u);
  EXPECT_EQ(local.cases, 0u);
  EXPECT_TRUE(local.machines.empty());
  EXPECT_EQ(local.shared_documents, 0u);
  // Sorted because the order of the listed hashes is not part of what is checked.
  std::sort(hashes.begin(), hashes.end());
  EXPECT_EQ(hashes, (std::vector<std::string>{"h1", "h3"}));
}

}  // namespace
}  // namespace zelt::git_sync
