// Two computers converge through one origin: what one exports the other
// imports, edits on both sides keep their losing side, deletions travel, and
// runs that were cut short are finished by the next one.
#include <gtest/gtest.h>

#include "git_sync/run/run_export.h"
#include "git_sync/run/run_fixture.h"
#include "git_sync/run/team_sync_hooks.h"

namespace zelt::git_sync {
namespace {

using zelt::testing::has_warning;
using zelt::testing::run_git;
using zelt::testing::SyncComputer;
using zelt::testing::SyncOrigin;

struct ConvergenceTest : ::testing::Test {
  SyncOrigin origin;
  SyncComputer a{"Lab Mac", "m-a", origin.url()};
  SyncComputer b{"Fab PC", "m-b", origin.url()};
};

TEST_F(ConvergenceTest, TwoComputersConvergeThroughOneOrigin) {
  a.node("n1", "Pump seal");
  a.node("n2", "Chamber leak");
  ASSERT_TRUE(a.run().pushed);

  const auto pulled = b.run();
  ASSERT_TRUE(pulled.import_report.has_value());
  EXPECT_EQ(b.text("SELECT content FROM kb_nodes WHERE id = 'n1'"), "Pump seal");
  EXPECT_EQ(b.text("SELECT content FROM kb_nodes WHERE id = 'n2'"), "Chamber leak");
  EXPECT_FALSE(b.has_marker(kImportPendingMarker));
  ASSERT_TRUE(a.run().pushed);

  // Both edit n1 (B later), and B deletes n2.
  a.node("n1", "Edited on A", "2026-03-01T10:00:00.000Z");
  b.node("n1", "Edited on B", "2026-03-01T11:00:00.000Z");
  b.sql("DELETE FROM kb_nodes WHERE id = 'n2'");
  a.t.clock->advance(std::chrono::minutes(10));
  b.t.clock->advance(std::chrono::minutes(10));
  ASSERT_TRUE(a.run().committed);
  const auto on_b = b.run();
  ASSERT_TRUE(on_b.import_report.has_value());
  EXPECT_TRUE(on_b.committed);
  ASSERT_TRUE(on_b.pushed);
  const auto on_a = a.run();
  ASSERT_TRUE(on_a.import_report.has_value());

  for (auto* c : {&a, &b}) {
    EXPECT_EQ(c->text("SELECT content FROM kb_nodes WHERE id = 'n1'"), "Edited on B") << c->machine.name;
    EXPECT_EQ(c->count("SELECT count(*) FROM kb_nodes WHERE id = 'n2'"), 0) << c->machine.name;
  }
  const auto kept_losing_side = [](SyncComputer& c) {
    return c.count("SELECT count(*) FROM sync_conflicts WHERE record_id = 'n1'") +
           c.count("SELECT count(*) FROM versions WHERE kind = 'record' AND record_id = 'n1' AND content LIKE "
                   "'%Edited on A%'");
  };
  EXPECT_GT(kept_losing_side(a) + kept_losing_side(b), 0) << "the edit made on A is kept somewhere";

  // Nothing is left to send either way.
  a.t.clock->advance(std::chrono::minutes(10));
  b.t.clock->advance(std::chrono::minutes(10));
  const int commits = origin.commits();
  EXPECT_FALSE(a.run().committed);
  EXPECT_FALSE(b.run().committed);
  EXPECT_FALSE(a.run().committed);
  EXPECT_EQ(origin.commits(), commits);
}

// B's run stops after its merge: the merged records are not imported yet, and
// the marker makes the next run (even a push) import them.
TEST_F(ConvergenceTest, ARunThatFailsAfterItsMergeIsImportedByTheNext) {
  a.node("n1", "Pump seal");
  ASSERT_TRUE(a.run().pushed);
  ASSERT_TRUE(b.run().pushed);
  a.node("n2", "After the first sync on B");
  a.t.clock->advance(std::chrono::minutes(10));
  ASSERT_TRUE(a.run().committed);

  team_sync_hooks(*b.t).refresh_host_members = [](Core&, const GitSyncRequest&) -> std::optional<HostMembersSummary> {
    throw AppError::other("The host did not answer");
  };
  EXPECT_EQ(b.run_error(), "The host did not answer");
  EXPECT_TRUE(b.has_marker(kImportPendingMarker));
  EXPECT_EQ(b.count("SELECT count(*) FROM kb_nodes WHERE id = 'n2'"), 0);

  team_sync_hooks(*b.t).refresh_host_members = {};
  const auto next = b.run(SyncMode::Push);
  EXPECT_EQ(next.merged, "none") << "nothing new came in";
  ASSERT_TRUE(next.import_report.has_value());
  EXPECT_TRUE(has_warning(next, "Took the other laptop's changes before sending."));
  EXPECT_EQ(b.text("SELECT content FROM kb_nodes WHERE id = 'n2'"), "After the first sync on B");
  EXPECT_FALSE(b.has_marker(kImportPendingMarker));
}

// A run that exported but never committed: the next run commits that tree
// first, and the change still reaches the other computer.
TEST_F(ConvergenceTest, AnExportedButUncommittedTreeIsCommittedFirst) {
  a.node("n1", "Pump seal");
  ASSERT_TRUE(a.run().pushed);
  a.node("n5", "Exported, never committed");
  a.t.clock->advance(std::chrono::minutes(10));
  export_working_tree(*a.t, a.request(SyncMode::Sync), a.workdir());

  const auto report = a.run();
  EXPECT_TRUE(has_warning(report, "Changes left by an interrupted sync were committed first."));
  EXPECT_TRUE(report.pushed);
  EXPECT_NE(run_git(origin.bare, {"log", "--format=%s", "main"}).find("Zelt sync from Lab Mac: recovered changes"),
            std::string::npos);

  ASSERT_TRUE(b.run().import_report.has_value());
  EXPECT_EQ(b.text("SELECT content FROM kb_nodes WHERE id = 'n5'"), "Exported, never committed");
}

}  // namespace
}  // namespace zelt::git_sync
