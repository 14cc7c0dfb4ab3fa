/*
 * Runs real shell commands and compares what the run reports in three places: the JSON answer, the
 * run's log file and the line in the core's own log. The answer carries byte totals and bounded
 * tails, while the log file holds a header, the output of both streams and a footer, up to a cap.
 * Expected output is rebuilt in the test, so sizes and contents are compared exactly. The
 * environment and the input the shell gets are checked through what a command prints.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "commands/run/run_command.h"
#include "commands/run/run_fixture.h"
#include "commands/run/run_log.h"

namespace zelt {
namespace {

struct RunCommandOutputTest : testing::RunFixture {};

// Builds the line that a tail starts with when output was cut; the number is the total of the
// stream, not the amount left out.
std::string omitted(std::uint64_t total) {
  return "[... earlier output omitted, " + std::to_string(total) + " bytes total ...]\n";
}

// What `yes abcdefghi | head -c <size>` prints.
std::string yes_lines(std::size_t size) {
  // The loop adds whole lines and may overshoot, so the resize cuts the last one: a size of 25
  // builds 30 bytes and keeps 25.
  std::string out;
  while (out.size() < size) out += "abcdefghi\n";
  out.resize(size);
  return out;
}

TEST_F(RunCommandOutputTest, TheExitStatusIsTheShellsOwnOrNoneForASignal) {
  struct Case {
    const char* command;
    Json exit_code;
    const char* footer;
  };
  // In the third case the shell kills itself with a signal, so there is no exit code: null in the
  // answer and None in the footer. That is not a timeout, and timed_out stays false.
  const Case cases[] = {
      {"exit 3", 3, R"(\n\[exit Some\(3\) after \d+ ms\]\n$)"},
      {"true", 0, R"(\n\[exit Some\(0\) after \d+ ms\]\n$)"},
      {"kill -9 $$", nullptr, R"(\n\[exit None after \d+ ms\]\n$)"},
  };
  for (const auto& c : cases) {
    const Json answer = run(c.command);
    EXPECT_EQ(answer["exit_code"], c.exit_code) << c.command;
    EXPECT_EQ(answer["timed_out"], false) << c.command;
    const std::string log = run_log();
    EXPECT_TRUE(std::regex_search(log, std::regex(c.footer))) << c.command << ": " << log;
    const std::string duration = "after " + std::to_string(answer["duration_ms"].get<std::uint64_t>()) + " ms]";
    EXPECT_NE(log.find(duration), std::string::npos) << "the footer names duration_ms";
  }
}

TEST_F(RunCommandOutputTest, TailsKeepTheEndAndSayHowMuchCameBefore) {
  struct Case {
    const char* command;
    const char* stream;
    std::uint64_t total;
    std::string tail;
  };
  const std::string hundred_k = yes_lines(100'000);
  // Standard output keeps 20480 bytes and standard error 8192. A stream of exactly that size comes
  // back whole without the omitted line, and one byte more brings it. For the first command the
  // tail starts at byte 79520, which is the start of a ten-byte line.
  const Case cases[] = {
      {"yes abcdefghi | head -c 100000", "stdout", 100'000, omitted(100'000) + hundred_k.substr(100'000 - 20'480)},
      {"head -c 20480 /dev/zero | tr '\\0' x", "stdout", 20'480, std::string(20'480, 'x')},
      {"head -c 20481 /dev/zero | tr '\\0' x", "stdout", 20'481, omitted(20'481) + std::string(20'480, 'x')},
      // The tail begins with the second byte of "é": the cut character goes.
      {"printf '\\303\\251'; head -c 20479 /dev/zero | tr '\\0' x", "stdout", 20'481,
       omitted(20'481) + std::string(20'479, 'x')},
      {"head -c 9000 /dev/zero | tr '\\0' e >&2", "stderr", 9'000, omitted(9'000) + std::string(8'192, 'e')},
      {"head -c 8192 /dev/zero | tr '\\0' e >&2", "stderr", 8'192, std::string(8'192, 'e')},
  };
  for (const auto& c : cases) {
    const Json answer = run(c.command);
    EXPECT_EQ(answer[std::string(c.stream) + "_bytes"], c.total) << c.command;
    EXPECT_EQ(answer[std::string(c.stream) + "_tail"].get<std::string>(), c.tail) << c.command;
  }
}

TEST_F(RunCommandOutputTest, TheLogStopsAtTenMebibytesWithOneMarkerAndStillEnds) {
  const Json answer = run("head -c 20971520 /dev/zero | tr '\\0' z", 120);
  // The command writes 20 MiB. The byte count in the answer covers the whole stream, although the
  // log stops taking output at its cap.
  EXPECT_EQ(answer["stdout_bytes"], 20'971'520);
  EXPECT_EQ(answer["exit_code"], 0);
  const std::string log = run_log();
  const std::string header = "$ head -c 20971520 /dev/zero | tr '\\0' z\n[cwd " + (root() / "s1").string() + "]\n\n";
  ASSERT_EQ(log.substr(0, header.size()), header);
  // The output is nothing but z, so the first other character after the header is the newline that
  // opens the marker, and the distance to it is the output that was logged.
  const std::size_t output = log.find_first_not_of('z', header.size()) - header.size();
  // The header counts too; the chunk that would have passed the cap was the first one left out.
  EXPECT_LE(header.size() + output, run::kRunLogCap);
  // This lower bound holds as long as the chunk that did not fit was no longer than 8192 bytes;
  // reading in larger chunks would need a larger allowance here.
  EXPECT_GT(header.size() + output + 8'192, run::kRunLogCap);
  const std::string rest = log.substr(header.size() + output);
  EXPECT_TRUE(std::regex_match(rest, std::regex(R"(\n\[log capped at 10 MB\]\n\n\[exit Some\(0\) after \d+ ms\]\n)")))
      << rest;
}

TEST_F(RunCommandOutputTest, BothStreamsAreDrainedTogetherAndTheLogKeepsEachInOrder) {
  // Letters stand for digits and line ends, a-k on one stream and l-v on the other.
  const std::string command =
      "(seq 1 700000 | tr '0-9\\n' 'a-k') & (seq 1 700000 | tr '0-9\\n' 'l-v') >&2; wait";
  // Each stream carries 4,088,895 digits and 700,000 line ends, 4,788,895 bytes. Together that is
  // 9,577,790 bytes, which stays below the ten mebibytes of the log, so nothing is capped and both
  // streams can be rebuilt from it.
  const Json answer = run(command, 120);
  std::string expected_out, expected_err;
  for (int i = 1; i <= 700'000; ++i) {
    for (char c : std::to_string(i)) {
      expected_out += static_cast<char>('a' + (c - '0'));
      expected_err += static_cast<char>('l' + (c - '0'));
    }
    expected_out += 'k';
    expected_err += 'v';
  }
  EXPECT_EQ(answer["stdout_bytes"], expected_out.size());
  EXPECT_EQ(answer["stderr_bytes"], expected_err.size());
  EXPECT_EQ(answer["timed_out"], false);
  const std::string log = run_log();
  // The first "]" followed by an empty line closes the cwd line of the header. The translated
  // output holds no line ends, so the last "\n[exit " is the footer.
  const std::size_t body = log.find("]\n\n") + 3;
  const std::size_t footer = log.rfind("\n[exit ");
  std::string out, err;
  // The two alphabets do not overlap, so a letter up to k belongs to standard output and a later
  // one to standard error, however the chunks were mixed.
  for (std::size_t i = body; i < footer; ++i) (log[i] <= 'k' ? out : err) += log[i];
  EXPECT_TRUE(out == expected_out) << "standard output arrives whole and in order";
  EXPECT_TRUE(err == expected_err) << "standard error arrives whole and in order";
}

TEST_F(RunCommandOutputTest, TheShellGetsTheFolderTheTwoVariablesAndNoInput) {
  ::setenv("ZELT_RUN_TEST_VARIABLE", "from the test", 1);
  ::setenv("PYTHONUNBUFFERED", "0", 1);
  // The test's own environment has PYTHONUNBUFFERED=0, so printing 1 and counting one entry shows
  // that the value is replaced and not added a second time. If the input stayed open, cat would
  // wait until the ten-second limit.
  const Json answer =
      run("pwd; echo \"$ZELT_WORKSPACE\"; echo \"$PYTHONUNBUFFERED\"; echo \"$ZELT_RUN_TEST_VARIABLE\"; "
          "env | grep -c '^PYTHONUNBUFFERED='; cat; echo end",
          10);
  ::unsetenv("ZELT_RUN_TEST_VARIABLE");
  ::unsetenv("PYTHONUNBUFFERED");
  const std::string folder = (root() / "s1").string();
  // pwd prints the folder with links resolved, while ZELT_WORKSPACE holds the path as the core
  // builds it, so the two lines may differ.
  EXPECT_EQ(answer["stdout_tail"], std::filesystem::canonical(folder).string() + "\n" + folder +
                                       "\n1\nfrom the test\n1\nend\n");
  EXPECT_EQ(answer["timed_out"], false) << "cat reads an empty input";
}

TEST_F(RunCommandOutputTest, TheLogLineSaysHowTheRunEndedAndNothingOfTheCommand) {
  run("echo sentinel-7f3a91 >&2; echo sentinel-7f3a91");
  bool found = false;
  for (const auto& line : t.log->lines()) {
    // This is checked for the lines of every target, before the filter below, so that the
    // command's text does not reach the core's log by another way.
    EXPECT_EQ(line.message.find("sentinel-7f3a91"), std::string::npos) << line.message;
    if (line.target != run::kRunLogTarget) continue;
    found = true;
    EXPECT_EQ(line.level, LogLevel::Info);
    // The sentinel has 15 characters, and echo adds a line end: 16 bytes on each stream.
    EXPECT_TRUE(std::regex_match(line.message, std::regex(R"(run_command: exit=Some\(0\) timed_out=false ms=\d+ out=16B err=16B)")))
        << line.message;
  }
  EXPECT_TRUE(found);
  EXPECT_NE(run_log().find("sentinel-7f3a91"), std::string::npos) << "the run's own log has it";
}

}  // namespace
}  // namespace zelt
