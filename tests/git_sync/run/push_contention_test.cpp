// A push that loses races: the origin's hook moves the branch by another
// laptop's commit just before each of the next pushes lands, as a computer
// pushing at that moment would. The run catches up and tries again after
// pauses drawn at random from growing ranges, within its budget of tries and
// time; a run that gives up keeps its commit and says why.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "git_sync/run/run_fixture.h"
#include "git_sync/sync_jitter.h"

namespace zelt::git_sync {
namespace {

using zelt::testing::has_warning;
using zelt::testing::race_pushes;
using zelt::testing::run_git;
using zelt::testing::SyncComputer;
using zelt::testing::SyncOrigin;

constexpr std::string_view kRacesTakenIn =
    "Another machine had pushed meanwhile. Zelt merged its changes, pushed again and took them in.";

struct PushContentionTest : ::testing::Test {
  void SetUp() override {
    a.node("n1", "Pump seal");
    ASSERT_TRUE(a.run().pushed);
    a.node("n2", "Chamber leak");
    a.t.clock->advance(std::chrono::minutes(10));
    // Pauses pass at once on the manual clock (the test core's wait); each is the top of its range.
    sync_jitter(*a.t).draw = [this](std::chrono::milliseconds low, std::chrono::milliseconds high) {
      std::lock_guard lock(mutex);
      ceilings.push_back(high);
      EXPECT_EQ(low, std::chrono::milliseconds(0));
      return high;
    };
  }
  // How many pushes (receive-pack posts) the origin was sent.
  int pushes() const {
    int n = 0;
    for (const auto& r : origin.server.requests())
      if (r.method == "POST" && r.path.find("git-receive-pack") != std::string::npos) ++n;
    return n;
  }
  std::vector<std::chrono::milliseconds> pauses() {
    std::lock_guard lock(mutex);
    return ceilings;
  }

  SyncOrigin origin;
  SyncComputer a{"Lab Mac", "m-a", origin.url()};
  std::mutex mutex;
  std::vector<std::chrono::milliseconds> ceilings;
};

using std::chrono::milliseconds;

TEST_F(PushContentionTest, APushThatLosesThreeRacesTriesAgainAfterGrowingPausesAndGetsThrough) {
  race_pushes(origin.bare, 3);
  const int before = pushes();
  const auto report = a.run();
  EXPECT_TRUE(report.pushed);
  EXPECT_TRUE(has_warning(report, kRacesTakenIn)) << ::testing::PrintToString(report.warnings);
  EXPECT_FALSE(report.pull_recommended);
  EXPECT_EQ(pushes() - before, 4);
  // The first catch-up goes at once; the two after it wait.
  EXPECT_EQ(pauses(), (std::vector<milliseconds>{milliseconds(1'500), milliseconds(3'000)}));
  EXPECT_EQ(run_git(origin.bare, {"rev-parse", "main"}).substr(0, 40), a.head());
  EXPECT_NE(run_git(origin.bare, {"log", "--format=%s", "main"}).find("Zelt sync from Other laptop: race 3"),
            std::string::npos);
  EXPECT_FALSE(a.has_marker(kUnsentMarker));
  EXPECT_FALSE(a.has_marker(kImportPendingMarker)) << "what the catch-ups merged was taken in";
}

TEST_F(PushContentionTest, APushThatLosesEveryRaceGivesUpWithinItsBudgetAndKeepsItsCommit) {
  struct Case {
    const char* story;
    int tries;
    milliseconds within;
    int pushes;
    std::vector<milliseconds> pauses;
  };
  const std::vector<Case> cases = {
      {"30 s spent after seven pushes, the pauses growing to their longest", 10, milliseconds(30'000), 7,
       {milliseconds(1'500), milliseconds(3'000), milliseconds(6'000), milliseconds(8'000), milliseconds(8'000)}},
      {"the tries spent first", 6, milliseconds(60'000), 6,
       {milliseconds(1'500), milliseconds(3'000), milliseconds(6'000), milliseconds(8'000)}},
      {"no try begun after the time is spent", 10, milliseconds(5'000), 4, {milliseconds(1'500), milliseconds(3'000)}},
  };
  race_pushes(origin.bare, 1'000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    a.budget.tries = c.tries;
    a.budget.within = c.within;
    {
      std::lock_guard lock(mutex);
      ceilings.clear();
    }
    const int before = pushes();
    const auto report = a.run();
    EXPECT_FALSE(report.pushed);
    EXPECT_EQ(pushes() - before, c.pushes);
    auto drawn = pauses();
    // A pause drawn but not waited, since it would end past the budget, is the last one asked.
    if (drawn.size() > c.pauses.size()) drawn.resize(c.pauses.size());
    EXPECT_EQ(drawn, c.pauses);
    ASSERT_EQ(report.warnings.size(), 1u) << ::testing::PrintToString(report.warnings);
    EXPECT_TRUE(report.warnings[0].starts_with("Push failed; the commit is kept and pushed next time. Push rejected: "))
        << report.warnings[0];
    const auto why = read_marker(a.sync_dir(), kUnsentMarker);
    ASSERT_TRUE(why.has_value());
    EXPECT_TRUE(why->starts_with("Push rejected: refs/heads/main: ")) << *why;
  }
  // Once the others stop, the next run sends the kept commit.
  std::filesystem::remove(origin.bare / "hooks" / "pre-receive");
  EXPECT_TRUE(a.run().pushed);
  EXPECT_FALSE(a.has_marker(kUnsentMarker));
  EXPECT_EQ(run_git(origin.bare, {"rev-parse", "main"}).substr(0, 40), a.head());
}

// A refusal that no newer commit explains, such as a push whose branch another
// push still holds locked: one is tried again, two in a row end the run's tries.
TEST_F(PushContentionTest, ARefusalNoNewerCommitExplainsIsTriedOnceMore) {
  struct Case {
    const char* story;
    int refusals;
    bool pushed;
    int pushes;
  };
  const std::vector<Case> cases = {
      {"refused twice, then taken", 2, true, 3},
      {"refused every time: no race, given up after two catch-ups", -1, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    std::filesystem::remove(origin.bare / "refused");
    zelt::testing::refuse_pushes(origin.bare, "Ref is locked", c.refusals);
    const int before = pushes();
    const auto report = a.run();
    EXPECT_EQ(report.pushed, c.pushed);
    EXPECT_EQ(pushes() - before, c.pushes);
    EXPECT_EQ(a.has_marker(kUnsentMarker), !c.pushed);
    EXPECT_FALSE(has_warning(report, kRacesTakenIn)) << ::testing::PrintToString(report.warnings);
    a.node("n3", c.story);
    a.t.clock->advance(std::chrono::minutes(10));
  }
}

}  // namespace
}  // namespace zelt::git_sync
