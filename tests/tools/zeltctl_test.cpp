#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "support/test_core.h"

namespace zelt {
namespace {

struct CtlRun {
  int status;
  std::string out;
};

// Runs zeltctl with a shell command line; standard input from `input`.
CtlRun zeltctl(const std::string& args, const std::string& input = "") {
  testing::TempDir tmp;
  std::string in_file = (tmp / "in").string();
  FILE* f = std::fopen(in_file.c_str(), "w");
  std::fputs(input.c_str(), f);
  std::fclose(f);
  std::string cmd = std::string(ZELTCTL_PATH) + " " + args + " < " + in_file + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  int status = pclose(p);
  return {WEXITSTATUS(status), out};
}

TEST(ZeltctlTest, OneCallAndItsExitStatus) {
  testing::TempDir dir;
  std::string base = "--data-dir " + (dir / "data").string() + " ";
  CtlRun first = zeltctl(base + "call local_identity '{}'");
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out.rfind("ok {\"id\":\"", 0), 0u) << first.out;
  CtlRun second = zeltctl(base + "call local_identity '{}'");
  EXPECT_EQ(first.out, second.out);

  CtlRun missing = zeltctl(base + "call DB_EXECUTE '{}'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "err \"Command DB_EXECUTE not found\"\n");

  CtlRun data = zeltctl(base + "call data_dir '{\"unknown\":true}'");
  EXPECT_EQ(data.out, "ok \"" + (dir / "data").string() + "\"\n");
}

TEST(ZeltctlTest, LinesShareOneProcess) {
  testing::TempDir dir;
  CtlRun r = zeltctl("--data-dir " + (dir / "data").string(),
                  "data_dir {}\nsync_history {\"args\":[\"x\"]}\n\nsync_history {\"args\":{\"org_id\":1,\"org_id\":2}}\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "ok \"" + (dir / "data").string() +
                       "\"\n"
                       "err \"invalid args `args` for command `sync_history`: invalid length 1, expected struct "
                       "HistoryArgs with 2 elements\"\n"
                       "err \"invalid args `args` for command `sync_history`: invalid type: integer `1`, expected a "
                       "string\"\n");
}

// Runs zeltctl keeping standard error apart; only answers reach standard output.
CtlRun zeltctl_stdout(const std::string& args) {
  std::string cmd = std::string(ZELTCTL_PATH) + " " + args + " 2>/dev/null </dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  int status = pclose(p);
  return {WEXITSTATUS(status), out};
}

TEST(ZeltctlTest, SqlBridgeWorksOnAFreshDataDirectory) {
  testing::TempDir dir;
  std::string base = "--data-dir " + (dir / "data").string() + " ";
  CtlRun r = zeltctl_stdout(base + R"(call db_execute '{"args":["SELECT count(*) FROM labels",[],"values"]}')");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "ok {\"rows\":[[14]]}\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "logs" / "zelt.log"));
}

TEST(ZeltctlTest, FailedSetUpAnswersEveryCommandWithIt) {
  testing::TempDir dir;
  {
    std::filesystem::create_directories(dir / "data");
    FILE* f = std::fopen((dir / "data" / "zelt.db").c_str(), "w");
    std::fputs(std::string(4096, 'x').c_str(), f);
    std::fclose(f);
  }
  CtlRun r = zeltctl_stdout("--data-dir " + (dir / "data").string() + " call data_dir");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "err \"Failed to setup app: Database error: file is not a database\"\n");
}

}  // namespace
}  // namespace zelt
