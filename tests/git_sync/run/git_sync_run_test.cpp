// The git sync run's edge cases, each a story of one or two computers and one
// origin served over HTTPS.
#include <gtest/gtest.h>

#include "git_sync/repository/worktree_status.h"
#include "git_sync/run/run_fixture.h"

namespace zelt::git_sync {
namespace {

using zelt::testing::GitClone;
using zelt::testing::run_git;
using zelt::testing::has_warning;
using zelt::testing::SyncComputer;
using zelt::testing::SyncOrigin;

constexpr std::string_view kPromoted = "Took the other laptop's changes before sending.";
constexpr std::string_view kPushedAgain =
    "Another machine had pushed meanwhile. Zelt merged and pushed again; pull to bring their changes into this Zelt.";
constexpr std::string_view kTookIn =
    "Another machine had pushed meanwhile. Zelt merged its changes, pushed again and took them in.";

struct GitSyncRunTest : ::testing::Test {
  SyncOrigin origin;
  SyncComputer a{"Lab Mac", "m-a", origin.url()};
  SyncComputer b{"Fab PC", "m-b", origin.url()};
};

TEST_F(GitSyncRunTest, TheFirstRunOnAnEmptyRemoteCommitsAndPushesTheExport) {
  a.node("n1", "Pump seal");
  std::vector<std::string> phases;
  a.progress = [&](std::string_view phase, std::uint64_t current, std::uint64_t total) {
    if (phase.starts_with("git:")) {
      phases.emplace_back(phase);
      EXPECT_EQ(current, 0u);
      EXPECT_EQ(total, 1u);
    }
  };
  const auto report = a.run();
  EXPECT_EQ(report.mode, "sync");
  EXPECT_FALSE(report.fetched);
  EXPECT_EQ(report.merged, "none");
  EXPECT_FALSE(report.import_report.has_value());
  ASSERT_TRUE(report.export_report.has_value());
  EXPECT_TRUE(report.committed);
  ASSERT_TRUE(report.commit.has_value());
  EXPECT_EQ(*report.commit, a.head());
  EXPECT_TRUE(report.pushed);
  EXPECT_FALSE(report.pull_recommended);
  EXPECT_TRUE(report.warnings.empty());
  EXPECT_EQ(report.started_at, "2026-03-01T09:00:00.000Z");
  EXPECT_EQ(phases, (std::vector<std::string>{"git:fetch", "git:commit", "git:push"}));

  const auto& exported = *report.export_report;
  EXPECT_EQ(origin.last_subject(), fmt::format("Zelt sync from Lab Mac: {} records, {} documents, {} workspace files",
                                               exported.records, exported.documents, exported.workspace_files));
  EXPECT_EQ(run_git(origin.bare, {"rev-parse", "main"}).substr(0, 40), *report.commit);
  EXPECT_FALSE(a.has_marker(kImportPendingMarker));
  EXPECT_FALSE(a.has_marker(kNoBaseMarker));
}

// A push run on a computer whose data has no base in the repository first
// takes what the repository holds; its report still reads "push".
TEST_F(GitSyncRunTest, APushRunIsPromotedWhenTheDataHasNoBase) {
  a.node("n1", "From A");
  ASSERT_TRUE(a.run().pushed);

  struct Case {
    const char* story;
    std::function<void(SyncComputer&)> prepare;
  };
  const std::vector<Case> cases = {
      {"never committed", [](SyncComputer&) {}},
      {"an import pending",
       [](SyncComputer& c) {
         c.run(SyncMode::Pull);
         write_marker(c.sync_dir(), kImportPendingMarker, c.head());
       }},
      {"no base",
       [](SyncComputer& c) {
         c.run(SyncMode::Pull);
         write_marker(c.sync_dir(), kNoBaseMarker, "");
       }},
  };
  for (const auto& c : cases) {
    SyncComputer fresh("Fab PC", "m-b", origin.url());
    c.prepare(fresh);
    const auto report = fresh.run(SyncMode::Push);
    EXPECT_EQ(report.mode, "push") << c.story;
    EXPECT_TRUE(report.fetched) << c.story;
    ASSERT_TRUE(report.import_report.has_value()) << c.story;
    EXPECT_TRUE(has_warning(report, kPromoted)) << c.story;
    EXPECT_EQ(fresh.text("SELECT content FROM kb_nodes WHERE id = 'n1'"), "From A") << c.story;
    EXPECT_FALSE(fresh.has_marker(kImportPendingMarker)) << c.story;
    EXPECT_FALSE(fresh.has_marker(kNoBaseMarker)) << c.story;
    EXPECT_TRUE(report.pushed) << c.story;
  }
}

TEST_F(GitSyncRunTest, APromotedPushWithNothingToImportHasNoWarning) {
  const auto report = a.run(SyncMode::Push);
  EXPECT_EQ(report.mode, "push");
  EXPECT_FALSE(report.import_report.has_value());
  EXPECT_TRUE(report.warnings.empty());
  EXPECT_TRUE(report.pushed);
}

TEST_F(GitSyncRunTest, APushRunWithNothingPendingNeverFetches) {
  ASSERT_TRUE(a.run().pushed);
  a.node("n2", "New here");
  const int fetches = origin.fetches();
  const auto report = a.run(SyncMode::Push);
  EXPECT_FALSE(report.fetched);
  EXPECT_EQ(report.merged, "none");
  EXPECT_FALSE(report.import_report.has_value());
  EXPECT_TRUE(report.committed);
  EXPECT_TRUE(report.pushed);
  EXPECT_EQ(origin.fetches(), fetches);
}

TEST_F(GitSyncRunTest, AnUpToDateRepositoryLastExportedHereImportsNothing) {
  a.node("n1", "Pump seal");
  ASSERT_TRUE(a.run().committed);
  a.t.clock->advance(std::chrono::minutes(5));
  const auto report = a.run();
  EXPECT_TRUE(report.fetched);
  EXPECT_EQ(report.merged, "none");
  EXPECT_FALSE(report.import_report.has_value());
  ASSERT_TRUE(report.export_report.has_value());
}

// The export rewrites the manifest and this computer's file with a new date
// only: that is no change worth a commit, and the tree goes back to HEAD.
TEST_F(GitSyncRunTest, OnlyBookkeepingFilesChangedMakesNoCommitButStillPushes) {
  a.node("n1", "Pump seal");
  ASSERT_TRUE(a.run().committed);
  const int commits = origin.commits();
  a.t.clock->advance(std::chrono::hours(2));
  const auto report = a.run();
  EXPECT_FALSE(report.committed);
  EXPECT_EQ(report.commit, std::nullopt);
  EXPECT_TRUE(report.pushed);
  EXPECT_EQ(origin.commits(), commits);
  const auto repo = open_repository(a.workdir());
  EXPECT_TRUE(list_changed_paths(repo.get()).empty()) << "manifest.json and machines/ are restored";
}

// B pushes while A's run is between its fetch and its push: A's push is
// refused, A merges B's commit, pushes again and takes B's records in; a
// push-only run (the one at window close) leaves them to the next import.
TEST_F(GitSyncRunTest, AnotherComputerPushingMeanwhileIsMergedAndTakenIn) {
  for (const SyncMode mode : {SyncMode::Sync, SyncMode::Push}) {
    SCOPED_TRACE(std::string(sync_mode_name(mode)));
    SyncOrigin fresh;
    SyncComputer c{"Lab Mac", "m-a", fresh.url()};
    SyncComputer d{"Fab PC", "m-b", fresh.url()};
    c.node("n1", "Pump seal");
    ASSERT_TRUE(c.run().pushed);
    ASSERT_TRUE(d.run().import_report.has_value());
    c.node("n2", "From A");
    d.node("n3", "From B", "2026-02-02T10:00:00.000Z");

    bool d_ran = false;
    c.progress = [&](std::string_view phase, std::uint64_t, std::uint64_t) {
      if (phase == "git:push" && !d_ran) {
        d_ran = true;
        ASSERT_TRUE(d.run().pushed);
      }
    };
    const auto report = c.run(mode);
    ASSERT_TRUE(d_ran);
    EXPECT_TRUE(report.pushed);
    EXPECT_FALSE(c.has_marker(kUnsentMarker));
    EXPECT_EQ(run_git(fresh.bare, {"rev-parse", "main"}).substr(0, 40), c.head());
    if (mode == SyncMode::Sync) {
      EXPECT_FALSE(report.pull_recommended);
      EXPECT_TRUE(has_warning(report, kTookIn)) << ::testing::PrintToString(report.warnings);
      ASSERT_TRUE(report.import_report.has_value());
      EXPECT_EQ(c.text("SELECT content FROM kb_nodes WHERE id = 'n3'"), "From B");
      EXPECT_FALSE(c.has_marker(kImportPendingMarker));
      continue;
    }
    EXPECT_TRUE(report.pull_recommended);
    EXPECT_TRUE(has_warning(report, kPushedAgain));
    EXPECT_TRUE(c.has_marker(kImportPendingMarker));
    EXPECT_EQ(c.count("SELECT count(*) FROM kb_nodes WHERE id = 'n3'"), 0);
    c.progress = {};
    ASSERT_TRUE(c.run().import_report.has_value());
    EXPECT_EQ(c.text("SELECT content FROM kb_nodes WHERE id = 'n3'"), "From B");
    EXPECT_FALSE(c.has_marker(kImportPendingMarker));
  }
}

// A's push reaches the server, which moves the branch, but its answer never
// comes back: the retry finds A's own commit as the tip, merges nothing and
// says nothing about another machine.
TEST_F(GitSyncRunTest, APushWhoseAnswerWasLostIsNotTakenForAnotherMachinesPush) {
  a.node("n1", "Pump seal");
  ASSERT_TRUE(a.run().pushed);
  a.node("n2", "From A");
  origin.server.lose_next_push_answer();

  const auto report = a.run();
  EXPECT_TRUE(report.committed);
  EXPECT_TRUE(report.pushed);
  EXPECT_FALSE(report.pull_recommended);
  EXPECT_FALSE(has_warning(report, kPushedAgain)) << ::testing::PrintToString(report.warnings);
  EXPECT_TRUE(report.warnings.empty()) << ::testing::PrintToString(report.warnings);
  EXPECT_EQ(run_git(origin.bare, {"rev-parse", "main"}).substr(0, 40), a.head());
  EXPECT_FALSE(a.has_marker(kImportPendingMarker));

  // The next run has nothing to take in and nothing to warn about.
  const auto next = a.run();
  EXPECT_FALSE(next.import_report.has_value());
  EXPECT_TRUE(next.warnings.empty()) << ::testing::PrintToString(next.warnings);
}

TEST_F(GitSyncRunTest, APushRefusedTwiceKeepsTheCommitAndSucceeds) {
  zelt::testing::refuse_pushes(origin.bare, "Branch is frozen");
  a.node("n1", "Pump seal");
  const auto report = a.run();
  EXPECT_TRUE(report.committed);
  EXPECT_FALSE(report.pushed);
  ASSERT_EQ(report.warnings.size(), 1u);
  const std::string& warning = report.warnings[0];
  const std::string prefix = "Push failed; the commit is kept and pushed next time. ";
  ASSERT_TRUE(warning.starts_with(prefix)) << warning;
  const std::string rest = warning.substr(prefix.size());
  const auto first = rest.find("Push rejected: refs/heads/main: ");
  const auto second = rest.find("Push rejected: refs/heads/main: ", first + 1);
  EXPECT_EQ(first, 0u) << rest;
  EXPECT_NE(second, std::string::npos) << "both the push's and the retry's texts: " << rest;
  bool logged = false;
  for (const auto& line : a.t.log->lines())
    logged = logged || (line.level == LogLevel::Warn && line.target == "zelt_desktop_lib::commands::git_sync" &&
                        line.message.find("Push failed") != std::string::npos);
  EXPECT_TRUE(logged) << "the warning is logged";
  // Nobody else had pushed: the refusals are no race, so the run gave up after
  // one more try and tells why the commit waits.
  EXPECT_EQ(read_marker(a.sync_dir(), kUnsentMarker).value_or("").find("Push rejected: refs/heads/main: "), 0u);
}

// What the last import held back forces the next import even when nothing
// new came in; an unreadable list forces it too.
TEST_F(GitSyncRunTest, TheWaitingMarkerForcesTheImport) {
  a.node("n1", "Pump seal");
  ASSERT_TRUE(a.run().pushed);
  ASSERT_TRUE(b.run().import_report.has_value());
  b.sql("INSERT INTO sync_tombstones (table_name, record_id, deleted_at) "
        "VALUES ('investigations', 'c-gone', '2026-01-02T00:00:00.000Z')");

  const std::vector<std::pair<std::string, bool>> cases = {
      {R"(["space:org-1"])", true},   // arrived
      {R"(["case:c-gone"])", true},   // tombstoned
      {R"("case:c-none")", true},     // no array
      {R"(["c-none"])", true},        // no colon
      {R"(["case:c-none"])", false},  // still absent
  };
  for (const auto& [text, imports] : cases) {
    write_marker(b.sync_dir(), kWaitingMarker, text);
    const auto report = b.run();
    EXPECT_EQ(report.import_report.has_value(), imports) << text;
    // An import that held nothing back takes the marker away.
    EXPECT_EQ(b.has_marker(kWaitingMarker), !imports) << text;
  }
}

TEST_F(GitSyncRunTest, APersonalSpaceRefusesARepositoryHoldingATeamSpace) {
  GitClone other(origin.bare.string(), origin.tmp / "other");
  other.commit({{"manifest.json",
                 R"({"format": 2, "app_version": "0.3.4", "org_id": "org-1", "machine": {"id": "m-x", "name": "X", )"
                 R"("created_at": "2026-01-01T00:00:00.000Z"}, "exported_at": "2026-03-01T09:00:00.000Z", "counts": {}})"},
                {"space.json", R"({"format": 1, "space_id": "5f0c2a9e-1b7d-4c3e-9a11-0d2e3f4a5b6c", "name": "Etch", )"
                               R"("created_by": "", "created_at": "2026-01-01T00:00:00.000Z"})"}});
  other.push();
  EXPECT_EQ(a.run_error(), "This repository belongs to another space: it holds a team space. Join that team from "
                           "the space menu instead.");
}

TEST_F(GitSyncRunTest, AFetchRunWithoutABaseLeavesNoBaseForTheNextImport) {
  a.node("n1", "Pump seal");
  ASSERT_TRUE(a.run().pushed);
  const auto fetched = b.run(SyncMode::Fetch);
  EXPECT_TRUE(fetched.fetched);
  EXPECT_EQ(fetched.merged, "fast-forward");
  EXPECT_FALSE(fetched.import_report.has_value());
  EXPECT_FALSE(fetched.export_report.has_value());
  EXPECT_TRUE(b.has_marker(kNoBaseMarker));

  const auto pulled = b.run(SyncMode::Pull);
  ASSERT_TRUE(pulled.import_report.has_value());
  EXPECT_EQ(b.text("SELECT content FROM kb_nodes WHERE id = 'n1'"), "Pump seal");
  EXPECT_FALSE(b.has_marker(kNoBaseMarker));
  EXPECT_FALSE(pulled.export_report.has_value());
}

}  // namespace
}  // namespace zelt::git_sync
