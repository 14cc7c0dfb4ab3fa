// The whole story of a repository started over: Desk replaces its history by
// one commit, Lab's syncs are refused until it answers how to continue, and
// each answer leaves the two computers' data as it says.
#include <gtest/gtest.h>

#include "git_sync/start_over/started_over_fixture.h"

namespace zelt::git_sync {
namespace {

using testing::run_git;
using testing::StartedOverStory;

class StartOverStoryTest : public StartedOverStory {};

TEST_F(StartOverStoryTest, AStartOverLeavesOneCommitAndNothingOfTheOldBookkeeping) {
  both_connected();
  // Without at least two commits beforehand, finding a single one after the start over would prove
  // nothing.
  ASSERT_GE(origin.commits(), 2);
  // This marker is planted by hand, so that its removal is really put to the test below.
  write_file(desk.sync_dir() / "no-base", "");

  const Answer answer = start_over(desk);
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(origin.commits(), 1);
  const auto dir = desk.sync_dir();
  for (const char* gone : {"repo-new", "repo-old", "base-commit", "import-pending", "no-base"})
    EXPECT_FALSE(std::filesystem::exists(dir / gone)) << gone;
  // Both sides are raw git output and end in a newline, so they compare directly. Where the
  // report's commit is checked, the 40 hex digits are cut out first.
  EXPECT_EQ(head_of(desk), run_git(origin.bare, {"rev-parse", "main"}));
  EXPECT_EQ(desk.count("SELECT COUNT(*) FROM sync_seen"), 0);
  EXPECT_EQ(desk.count("SELECT COUNT(*) FROM sync_conflicts"), 0);

  const Json& report = answer.value;
  EXPECT_EQ(report["mode"], "push");
  EXPECT_EQ(report["committed"], true);
  EXPECT_EQ(report["pushed"], true);
  EXPECT_EQ(report["commit"], head_of(desk).substr(0, 40));
  EXPECT_EQ(report["fetched"], false);
  // A new history merges nothing: the report says so with empty text, in the answer and in the log.
  EXPECT_EQ(report["merged"], "");
  EXPECT_EQ(report["conflicts_resolved"], 0);
  EXPECT_EQ(report["duration_ms"], 0);
  EXPECT_EQ(report["pull_recommended"], false);
  EXPECT_TRUE(report["import"].is_null());
  EXPECT_EQ(report["warnings"], Json::array());
  // At least n-desk and n-lab: Desk had already received Lab's node when both were connected.
  EXPECT_GE(report["export"]["records"].get<int>(), 2) << report;
  EXPECT_EQ(run_git(origin.bare, {"log", "-1", "--format=%s", "main"}), "Zelt sync from Desk: started over\n");

  const auto log = desk.sync_log();
  ASSERT_FALSE(log.empty());
  // A search from position 0 that returns 0 is a prefix check. It is made on the raw text because
  // it also fixes the order of the keys, which parsing would lose.
  EXPECT_EQ(log.back().rfind(R"({"ok":true,"mode":"push","report":{)", 0), 0u) << log.back();
  EXPECT_EQ(Json::parse(log.back())["report"]["merged"], "") << log.back();
}

// A way to continue, and which of Lab's unsent records are still there afterwards, on both
// computers.
struct ModeCase {
  std::string mode;
  bool lab_keeps_its_node;  // the node Lab made after the start over, never sent
  bool lab_keeps_its_case;
};

class StartOverJoinTest : public StartedOverStory, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(StartOverJoinTest, TheOtherComputerIsRefusedUntilItChoosesAndThenSyncsAsTheModeSays) {
  const ModeCase& c = GetParam();
  both_connected();
  // Made before the start over, so it is part of the one new commit and reaches Lab in every mode.
  desk.node("n-desk-2");
  ASSERT_TRUE(start_over(desk).ok);
  lab.node("n-lab-2");
  lab.a_case("c-lab");

  lab_finds_it_started_over();
  // The first refused sync recorded who started over. This second one is stopped by that record,
  // hence the different message, and goes on being refused until the join clears reset_by.
  const Answer again = run(lab);
  ASSERT_FALSE(again.ok);
  EXPECT_EQ(again.value, "The repository was started over from Desk. Choose how to continue first.");
  EXPECT_EQ(lab.git_json()->reset_by, "Desk");

  const Answer joined = join(lab, c.mode);
  ASSERT_TRUE(joined.ok) << joined.value;
  EXPECT_EQ(joined.value["needs_choice"], false);
  EXPECT_EQ(joined.value["report"]["pushed"], true) << joined.value;
  EXPECT_FALSE(lab.git_json()->reset_by.has_value());
  EXPECT_FALSE(std::filesystem::exists(lab.sync_dir() / "repo-new"));

  const Answer synced = run(lab);
  ASSERT_TRUE(synced.ok) << synced.value;
  // Desk has to sync once more after Lab; otherwise what Lab kept would not have reached it and
  // the two could not be compared.
  ASSERT_TRUE(run(desk).ok);
  for (auto* computer : {&desk, &lab}) {
    EXPECT_EQ(computer->count("SELECT COUNT(*) FROM kb_nodes WHERE id IN ('n-desk', 'n-lab', 'n-desk-2')"), 3)
        << c.mode;
    EXPECT_EQ(computer->count("SELECT COUNT(*) FROM kb_nodes WHERE id = 'n-lab-2'"), c.lab_keeps_its_node ? 1 : 0)
        << c.mode << " on " << computer->tc.computer_name->pretty;
    EXPECT_EQ(computer->count("SELECT COUNT(*) FROM investigations WHERE id = 'c-lab'"), c.lab_keeps_its_case ? 1 : 0)
        << c.mode << " on " << computer->tc.computer_name->pretty;
  }
}

// Adding keeps both of Lab's unsent records, replacing drops the node but keeps the case, and
// mirroring drops both. The mode also becomes the test's name suffix.
INSTANTIATE_TEST_SUITE_P(Modes, StartOverJoinTest,
                         ::testing::Values(ModeCase{"add", true, true}, ModeCase{"replace", false, true},
                                           ModeCase{"mirror", false, false}),
                         [](const auto& info) { return info.param.mode; });

}  // namespace
}  // namespace zelt::git_sync
