/*
 * Drives the run_command call from its arguments to its answer: which arguments are refused and in
 * what order, which folders get made, what the log header holds and how the answer is laid out.
 * The run() helper of the fixture works in folder s1 under the id r, so run_log() reads the log of
 * the latest such run. Tests that need another folder or expect a refusal go through call() or
 * error(), and the one about the shape of the arguments passes raw JSON.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "commands/run/run_command.h"
#include "commands/run/run_fixture.h"

namespace zelt {
namespace {

struct RunCommandChecksTest : testing::RunFixture {};

TEST_F(RunCommandChecksTest, RefusedArgumentsNameTheirFault) {
  std::filesystem::create_directories(t.root->path() / "outside");
  std::filesystem::create_directories(root());
  // The link lies inside the workspace but leads out of it, so a check of the path's text alone
  // would let "out" through. "out/deeper" does not exist yet and must be refused as well.
  std::filesystem::create_symlink(t.root->path() / "outside", root() / "out");
  struct Case {
    const char* cwd;
    const char* command;
    const char* run_id;
    const char* answer;
  };
  // A command of blanks counts as empty, and the wide space U+3000 is a blank too. The search for
  // ".." is not limited to whole path parts: "a..b" is refused just like "a/../b".
  const Case cases[] = {
      {"s1", "   ", "r", "command is empty"},
      {"s1", "\u3000\n\t", "r", "command is empty"},
      {"s1", "true", "", "run_id must be letters, digits and dashes"},
      {"s1", "true", "a/b", "run_id must be letters, digits and dashes"},
      {"s1", "true", "a_b", "run_id must be letters, digits and dashes"},
      {"s1", "true", "r\xC3\xA9", "run_id must be letters, digits and dashes"},
      // The run id is looked at first, then the command, then the folder.
      {"a/../b", "  ", "a/b", "run_id must be letters, digits and dashes"},
      {"a/../b", "  ", "r", "command is empty"},
      {"a/../b", "true", "r", "Invalid path: contains '..'"},
      {"a..b", "true", "r", "Invalid path: contains '..'"},
      {"out", "true", "r", "Path escapes workspace directory"},
      {"out/deeper", "true", "r", "Path escapes workspace directory"},
      {"s1", "true", "0b6c9c3e-1f2a-4d5b-8e7f-9a0b1c2d3e4f", "ok"},
      {"s1", "true", "Run-42", "ok"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(error({{"cwd", c.cwd}, {"command", c.command}, {"run_id", c.run_id}}), c.answer)
        << c.cwd << " / " << c.command << " / " << c.run_id;
  // A refusal has to come before the runs folder is made, or the link would have put a .zelt
  // folder outside the workspace.
  EXPECT_FALSE(std::filesystem::exists(t.root->path() / "outside" / ".zelt")) << "nothing is made outside";
}

TEST_F(RunCommandChecksTest, TheLogPathIsTheFolderWithoutTrailingSlashes) {
  struct Case {
    const char* cwd;
    const char* log_path;
  };
  const Case cases[] = {
      {"s1/", "s1/.zelt/runs/r.log"},
      {"s1//", "s1/.zelt/runs/r.log"},
      {"s1/deep", "s1/deep/.zelt/runs/r.log"},
      {"", "/.zelt/runs/r.log"},
  };
  for (const auto& c : cases) {
    Answer a = call({{"cwd", c.cwd}, {"command", "true"}, {"run_id", "r"}});
    ASSERT_TRUE(a.ok) << a.value;
    EXPECT_EQ(a.value["log_path"], c.log_path) << c.cwd;
    // The path is joined as text because log_path starts with a slash when cwd is empty; the path
    // operator / would take that as absolute and throw root() away.
    EXPECT_TRUE(std::filesystem::is_regular_file(root().string() + "/" + c.log_path)) << c.cwd;
  }
}

TEST_F(RunCommandChecksTest, AMissingFolderIsMadeWithItsRunsFolder) {
  ASSERT_FALSE(std::filesystem::exists(root() / "new/inner"));
  // The test does not create s1 itself, so the run has to make it before the shell can start there
  // and write here.txt.
  const Json answer = run("echo made > here.txt");
  EXPECT_EQ(answer["exit_code"], 0);
  EXPECT_TRUE(std::filesystem::is_directory(root() / "s1/.zelt/runs"));
  EXPECT_EQ(log_of("s1/here.txt"), "made\n");

  Answer deeper = call({{"cwd", "new/inner"}, {"command", "true"}, {"run_id", "r"}});
  ASSERT_TRUE(deeper.ok) << deeper.value;
  EXPECT_TRUE(std::filesystem::is_directory(root() / "new/inner/.zelt/runs"));
}

TEST_F(RunCommandChecksTest, TheCommandRunsWithItsBlanksKeptAndTheLogSaysWhatRanWhere) {
  const Json answer = run("  echo hi  ");
  EXPECT_EQ(answer["stdout_tail"], "hi\n");
  const std::string log = run_log();
  // The header repeats the command untrimmed: "$ " followed by the two leading blanks gives three
  // spaces before echo.
  const std::string header = "$   echo hi  \n[cwd " + (root() / "s1").string() + "]\n\n";
  EXPECT_EQ(log.substr(0, header.size()), header);
  EXPECT_EQ(log.substr(header.size(), 3), "hi\n");
}

TEST_F(RunCommandChecksTest, TheAnswerHasItsMembersInOrder) {
  const Json answer = run("printf out; printf err >&2; exit 3");
  std::string names;
  // Walking the object yields the keys in the order it holds them, so a member that is added,
  // renamed or moved changes this string. Each key is followed by a blank, hence the one at the
  // end.
  for (auto it = answer.begin(); it != answer.end(); ++it) names += it.key() + " ";
  EXPECT_EQ(names, "exit_code timed_out duration_ms stdout_tail stderr_tail stdout_bytes stderr_bytes log_path ");
  EXPECT_EQ(answer["exit_code"], 3);
  EXPECT_EQ(answer["timed_out"], false);
  EXPECT_EQ(answer["stdout_tail"], "out");
  EXPECT_EQ(answer["stderr_tail"], "err");
  EXPECT_EQ(answer["stdout_bytes"], 3);
  EXPECT_EQ(answer["stderr_bytes"], 3);
  EXPECT_EQ(answer["log_path"], "s1/.zelt/runs/r.log");
}

TEST_F(RunCommandChecksTest, TheArrayFormDecodesInFieldOrderAndOtherKeysAreIgnored) {
  // The entries are matched by position, and the null in third place stands for the optional time
  // limit, so the run id has to come fourth.
  Answer array = t.call("run_command", R"({"args":["s1","echo from-array",null,"r"]})");
  ASSERT_TRUE(array.ok) << array.value;
  EXPECT_EQ(array.value["stdout_tail"], "from-array\n");
  Answer extra = t.call("run_command", R"({"args":{"cwd":"s1","command":"echo x","run_id":"r","shell":"/bin/false"}})");
  ASSERT_TRUE(extra.ok) << extra.value;
  EXPECT_EQ(extra.value["stdout_tail"], "x\n");
  Answer missing = t.call("run_command", R"({"args":{"cwd":"s1","command":"echo x"}})");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.value, "invalid args `args` for command `run_command`: missing field `run_id`");
}

TEST_F(RunCommandChecksTest, ASecondRunWithTheSameIdReplacesTheLog) {
  run("echo first");
  run("echo second");
  const std::string log = run_log();
  // The header shows the command too, so finding no "first" means that the old header is gone
  // along with the old output.
  EXPECT_EQ(log.find("first"), std::string::npos);
  EXPECT_NE(log.find("second\n"), std::string::npos);
}

}  // namespace
}  // namespace zelt
