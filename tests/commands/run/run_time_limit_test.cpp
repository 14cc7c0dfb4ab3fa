/*
 * Checks how a run is ended from outside, by its time limit or by the core going away. The
 * commands start background processes and write their pids into the run's folder, so the tests can
 * look at those processes after the answer has come. The answer tells whether the limit struck,
 * and the log footer must agree with it. These tests use real time, so durations are checked with
 * wide margins.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "commands/run/run_command.h"
#include "commands/run/run_fixture.h"

namespace zelt {
namespace {

struct RunTimeLimitTest : testing::RunFixture {
  std::string footer() {
    const std::string log = run_log();
    // The cwd line of the header also starts with a bracket, so the search runs from the end of
    // the log.
    return log.substr(log.rfind("\n["));
  }
  // Waits until the command has written its pid file.
  pid_t wait_for_pid(const std::string& file) {
    // The shell creates the file before echo fills it, so existing is not enough: the second loop
    // waits for the line end, which shows that the number is complete. Each loop gives up after
    // about ten seconds.
    for (int i = 0; i < 1'000 && !std::filesystem::exists(root() / "s1" / file); ++i) ::usleep(10'000);
    for (int i = 0; i < 1'000; ++i) {
      const auto text = read_file(root() / "s1" / file);
      if (text && text->ends_with("\n")) return static_cast<pid_t>(std::stol(*text));
      ::usleep(10'000);
    }
    ADD_FAILURE() << "no " << file;
    return 0;
  }
};

TEST_F(RunTimeLimitTest, TheLimitIsTheDefaultOrWithinOneToSixHundredSeconds) {
  struct Case {
    std::optional<std::uint64_t> requested;
    std::uint64_t secs;
  };
  // A request outside the range is moved to the nearest end and not refused: 0 becomes 1, and 601
  // becomes 600.
  const Case cases[] = {{std::nullopt, 120}, {0, 1}, {1, 1}, {599, 599}, {600, 600}, {601, 600}, {10'000, 600}};
  for (const auto& c : cases)
    EXPECT_EQ(run::effective_timeout_secs(c.requested), c.secs) << (c.requested ? *c.requested : 0);
  // Null is the default too, and 0 is one second.
  Answer null_timeout = call({{"cwd", "s1"}, {"command", "true"}, {"run_id", "r"}, {"timeout_secs", nullptr}});
  ASSERT_TRUE(null_timeout.ok) << null_timeout.value;
  const Json zero = run("sleep 5", 0);
  EXPECT_EQ(zero["timed_out"], true);
  EXPECT_EQ(footer(), "\n[killed after 1 s timeout]\n");
}

TEST_F(RunTimeLimitTest, ACommandPastItsLimitIsKilledWithEverythingItStarted) {
  const Json slow = run("sleep 5", 1);
  EXPECT_EQ(slow["timed_out"], true);
  EXPECT_EQ(slow["exit_code"], nullptr);
  EXPECT_GE(slow["duration_ms"].get<std::uint64_t>(), 1'000u);
  EXPECT_LE(slow["duration_ms"].get<std::uint64_t>(), 2'500u);
  EXPECT_EQ(footer(), "\n[killed after 1 s timeout]\n");

  // $! is the pid of the background sleep. Killing the shell alone would leave that process
  // running for the rest of its 100 seconds.
  const Json with_child = run("sleep 100 & echo $! > pid; sleep 100", 1);
  EXPECT_EQ(with_child["timed_out"], true);
  EXPECT_TRUE(testing::ends_soon(pid_in("pid"))) << "the background child went with the group";
}

TEST_F(RunTimeLimitTest, AChildThatKeepsTheOutputOpenHoldsTheAnswerOnlyUntilTheDeadline) {
  // The shell exits at once, but the sleep has inherited its output, so the stream does not end.
  // The run waits for that end until the deadline, which is why exit code 0 and timed_out come
  // together.
  const Json answer = run("sleep 30 & echo $! > pid; echo started; exit 0", 2);
  EXPECT_EQ(answer["timed_out"], true);
  EXPECT_EQ(answer["exit_code"], 0) << "the shell had exited by itself";
  EXPECT_EQ(answer["stdout_tail"], "started\n");
  EXPECT_GE(answer["duration_ms"].get<std::uint64_t>(), 2'000u);
  EXPECT_LT(answer["duration_ms"].get<std::uint64_t>(), 20'000u) << "not the child's 30 s";
  EXPECT_TRUE(testing::ends_soon(pid_in("pid")));
  EXPECT_EQ(footer(), "\n[killed after 2 s timeout]\n");
}

TEST_F(RunTimeLimitTest, AChildThatLeftTheGroupIsNoLongerReadAfterTheDeadline) {
  // setsid puts the inner shell into a session and group of its own, and exec keeps its pid, so
  // the file names the sleep itself.
  const Json answer = run("setsid sh -c 'echo $$ > pid; exec sleep 30' & echo left", 2);
  const pid_t escaped = pid_in("pid");
  EXPECT_EQ(answer["timed_out"], true);
  EXPECT_EQ(answer["stdout_tail"], "left\n");
  EXPECT_LT(answer["duration_ms"].get<std::uint64_t>(), 20'000u);
  // Out of the group, it is out of reach: it runs on until the test ends it.
  EXPECT_TRUE(testing::is_running(escaped));
  ::kill(escaped, SIGKILL);
}

TEST_F(RunTimeLimitTest, TheEndOfTheCoreKillsALongRunAtOnce) {
  auto answer = std::async(std::launch::async, [this] {
    return t.call("run_command",
                  R"({"args":{"cwd":"s1","command":"sleep 600 & echo $! > pid; sleep 600","run_id":"r","timeout_secs":600}})");
  });
  const pid_t child = wait_for_pid("pid");
  ASSERT_NE(child, 0);
  // The core is destroyed while the call is still waiting in the other thread. The run must end by
  // this and still return an ordinary answer, with no exit code and without being marked as timed
  // out.
  t.core.reset();
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the run ended with the core";
  const Answer ended = answer.get();
  ASSERT_TRUE(ended.ok) << ended.value;
  EXPECT_EQ(ended.value["timed_out"], false);
  EXPECT_EQ(ended.value["exit_code"], nullptr);
  EXPECT_TRUE(testing::ends_soon(child));
  const std::string log = run_log();
  EXPECT_TRUE(log.ends_with(" ms]\n") && log.find("\n[exit None after ") != std::string::npos) << log;
}

}  // namespace
}  // namespace zelt
