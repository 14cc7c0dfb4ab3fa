// A team whose computers all sync at the same moment, as laptops do when they
// wake together or their ticks line up: eight computers on one repository of
// the git test server, each adding records and editing two shared ones, all
// running their sync at once on threads, round after round. Their pushes
// collide; each run catches up, spreads out and pushes again, and takes in
// what it merged on the way.
#include <gtest/gtest.h>

#include <barrier>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "git_sync/run/run_fixture.h"
#include "git_sync/sync_jitter.h"

namespace zelt::git_sync {
namespace {

using zelt::testing::SyncComputer;
using zelt::testing::SyncOrigin;

constexpr int kComputers = 8;
constexpr int kEditRounds = 3;
constexpr int kQuietRounds = 2;
constexpr int kRecordsPerRound = 10;

struct TeamConvergenceTest : ::testing::Test {
  void SetUp() override {
    for (int i = 0; i < kComputers; ++i) {
      auto computer = std::make_unique<SyncComputer>(fmt::format("Laptop {}", i + 1), fmt::format("m-{}", i + 1),
                                                     origin.url());
      // Real pauses drawn at random: the pauses are what spread the team out.
      computer->t.clock->real_time_waits(true);
      sync_jitter(*computer->t) = SyncJitter{};
      team.push_back(std::move(computer));
    }
  }

  // Every computer runs its sync at the same moment; the reports in team order.
  std::vector<SyncRunReport> sync_all_at_once() {
    std::vector<SyncRunReport> reports(kComputers);
    std::vector<std::string> errors(kComputers);
    std::barrier start(kComputers);
    std::vector<std::thread> threads;
    for (int i = 0; i < kComputers; ++i)
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        try {
          reports[i] = team[i]->run();
        } catch (const AppError& e) {
          errors[i] = e.display();
        }
      });
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < kComputers; ++i) EXPECT_EQ(errors[i], "") << team[i]->machine.name;
    return reports;
  }

  // The record each computer adds in a round, and its edit of a shared record.
  void edit(int round) {
    for (int i = 0; i < kComputers; ++i) {
      for (int k = 0; k < kRecordsPerRound; ++k)
        team[i]->node(fmt::format("r{}-m{}-{}", round, i + 1, k), fmt::format("Round {} from laptop {}", round, i + 1));
      // Later rounds and, within a round, higher laptops edit later.
      const std::string at = fmt::format("2026-03-0{}T10:{:02}:00.000Z", round + 1, i + 1);
      for (const char* shared : {"shared-1", "shared-2"})
        team[i]->node(shared, fmt::format("{} as laptop {} left it in round {}", shared, i + 1, round), at);
      team[i]->t.clock->advance(std::chrono::minutes(10));
    }
  }

  SyncOrigin origin;
  std::vector<std::unique_ptr<SyncComputer>> team;
};

TEST_F(TeamConvergenceTest, EightComputersSyncingAtOnceAllHoldEveryRecordAndNoRunGivesUp) {
  // The team forms one after another, as people connect.
  team[0]->node("shared-1", "shared-1 as first written", "2026-03-01T09:00:00.000Z");
  team[0]->node("shared-2", "shared-2 as first written", "2026-03-01T09:00:00.000Z");
  for (auto& computer : team) ASSERT_TRUE(computer->run().pushed) << computer->machine.name;

  int collisions = 0;
  for (int round = 0; round < kEditRounds + kQuietRounds; ++round) {
    SCOPED_TRACE(fmt::format("round {}", round + 1));
    if (round < kEditRounds) edit(round);
    const auto reports = sync_all_at_once();
    for (int i = 0; i < kComputers; ++i) {
      EXPECT_TRUE(reports[i].pushed) << team[i]->machine.name << ": "
                                     << ::testing::PrintToString(reports[i].warnings);
      EXPECT_FALSE(team[i]->has_marker(kUnsentMarker)) << team[i]->machine.name;
      for (const auto& warning : reports[i].warnings)
        if (warning.starts_with("Another machine had pushed meanwhile")) ++collisions;
    }
  }
  EXPECT_GT(collisions, 0) << "the computers pushed at the same moment";

  const std::int64_t records = kEditRounds * kComputers * kRecordsPerRound;
  const auto shared = [](SyncComputer& computer, const char* id) {
    return computer.text(fmt::format("SELECT content FROM kb_nodes WHERE id = '{}'", id)).value_or("");
  };
  for (auto& computer : team) {
    SCOPED_TRACE(computer->machine.name);
    EXPECT_EQ(computer->count("SELECT count(*) FROM kb_nodes WHERE id LIKE 'r%'"), records);
    // A shared record edited on every computer at once is merged field by
    // field wherever two edits meet; no edit of an earlier round survives.
    for (const char* id : {"shared-1", "shared-2"})
      EXPECT_NE(shared(*computer, id).find(fmt::format("left it in round {}", kEditRounds - 1)), std::string::npos)
          << shared(*computer, id);
  }

  // Once the team calms down, two passes one after another settle every
  // merge: all hold the same, and the last pass has nothing to send.
  for (auto& computer : team) ASSERT_TRUE(computer->run().pushed);
  const int commits = origin.commits();
  for (auto& computer : team) EXPECT_FALSE(computer->run().committed) << computer->machine.name;
  EXPECT_EQ(origin.commits(), commits);
  for (auto& computer : team)
    for (const char* id : {"shared-1", "shared-2"}) EXPECT_EQ(shared(*computer, id), shared(*team[0], id));
}

}  // namespace
}  // namespace zelt::git_sync
