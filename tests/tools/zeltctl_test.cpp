/*
 * Runs the zeltctl program through the shell and checks its exit status and what it prints. One
 * helper feeds lines on standard input and merges standard error into the output; the others give
 * it no input and keep the two streams apart. Tests that need state point --data-dir into a
 * temporary directory of their own, so separate runs within a test share that state while tests do
 * not. Status 0 goes with success, 1 with a command answered by err, 2 with a usage error.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/base64.h"
#include "core/files.h"
#include "platform/updater/release_feed.h"
#include "support/build_paths.h"
#include "support/http_server.h"
#include "support/release_fixtures.h"
#include "support/test_core.h"

namespace zelt {
namespace {

// status is the exit code, already taken out of the wait status. Whether out also holds standard
// error depends on the helper that filled it.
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
  // The file must be closed before the command starts, or the text could still sit in the stdio
  // buffer and zeltctl would read an empty input.
  std::fclose(f);
  // args goes to the shell as written, so JSON in it needs its own single quotes. With 2>&1, an
  // exact match on the output also shows that nothing was printed on standard error.
  std::string cmd = std::string(zelt::testing::zeltctl_path()) + " " + args + " < " + in_file + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  // The loop above reads to end of file first; pclose then waits for the process and returns its
  // wait status, from which WEXITSTATUS takes the exit code.
  int status = pclose(p);
  return {WEXITSTATUS(status), out};
}

TEST(ZeltctlTest, OneCallAndItsExitStatus) {
  testing::TempDir dir;
  std::string base = "--data-dir " + (dir / "data").string() + " ";
  CtlRun first = zeltctl(base + "call local_identity '{}'");
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out.rfind("ok {\"id\":\"", 0), 0u) << first.out;
  // A second process on the same data directory must print the same answer, so the identity has to
  // outlive the first one.
  CtlRun second = zeltctl(base + "call local_identity '{}'");
  EXPECT_EQ(first.out, second.out);

  CtlRun missing = zeltctl(base + "call DB_EXECUTE '{}'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "err \"Command DB_EXECUTE not found\"\n");

  // A key the command does not know is ignored rather than refused.
  CtlRun data = zeltctl(base + "call data_dir '{\"unknown\":true}'");
  EXPECT_EQ(data.out, "ok \"" + (dir / "data").string() + "\"\n");
}

TEST(ZeltctlTest, LinesShareOneProcess) {
  testing::TempDir dir;
  // Four input lines give three answers, because the blank one is skipped. An array is read as the
  // fields in order and must hold both, so ["x"] fails on its length; the repeated org_id fails on
  // the type of its first value, 1.
  CtlRun r = zeltctl("--data-dir " + (dir / "data").string(),
                  "data_dir {}\nsync_history {\"args\":[\"x\"]}\n\nsync_history {\"args\":{\"org_id\":1,\"org_id\":2}}\n");
  // Failed lines set the status to 1 even though the first line was answered with ok.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "ok \"" + (dir / "data").string() +
                       "\"\n"
                       "err \"invalid args `args` for command `sync_history`: invalid length 1, expected struct "
                       "HistoryArgs with 2 elements\"\n"
                       "err \"invalid args `args` for command `sync_history`: invalid type: integer `1`, expected a "
                       "string\"\n");
}

// Runs zeltctl keeping standard error apart (in `err_file`, or nowhere); only
// answers reach standard output.
CtlRun zeltctl_stdout_to(const std::string& args, const std::string& err_file) {
  // Reading from /dev/null gives end of file at once, so a run cannot sit waiting for input from a
  // terminal.
  std::string cmd = std::string(zelt::testing::zeltctl_path()) + " " + args + " 2>" + err_file + " </dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  int status = pclose(p);
  return {WEXITSTATUS(status), out};
}

CtlRun zeltctl_stdout(const std::string& args) { return zeltctl_stdout_to(args, "/dev/null"); }

struct CtlStreams {
  int status;
  std::string out;
  std::string err;
};

// Runs zeltctl with its standard output and standard error kept apart.
CtlStreams zeltctl_streams(const std::string& args) {
  testing::TempDir tmp;
  const std::string err_file = (tmp / "err").string();
  CtlRun run = zeltctl_stdout_to(args, err_file);
  // The error file is read here, while tmp still exists; its directory goes when the function
  // returns.
  return {run.status, run.out, read_file_or_throw(err_file)};
}

// What a person types to learn zeltctl, and the mistakes they make: help goes
// to standard output with status 0; a usage error names the word on standard
// error, with status 2, and leaves standard output to the answers.
TEST(ZeltctlTest, HelpVersionListAndUsageErrors) {
  struct Case {
    const char* args;
    int status;
    std::vector<std::string> out;  // lines standard output must hold
    std::string err;               // what standard error must hold ("" for nothing at all)
  };
  const Case cases[] = {
      {"--help", 0, {"usage: zeltctl [OPTIONS] call NAME [JSON]", "  --data-dir DIR", "zeltctl help NAME"}, ""},
      {"-h", 0, {"usage: zeltctl [OPTIONS] call NAME [JSON]"}, ""},
      {"help", 0, {"The exit status is 0", "docs/commands.md"}, ""},
      {"help sync_history", 0, {"### sync_history", "| `args.limit` | whole number (u32) | optional, default 10 |",
                                "**Example**:"}, ""},
      {"--version", 0, {"zeltctl 0."}, ""},
      {"--data-dir /nowhere --version", 0, {"zeltctl 0."}, ""},
      {"commands", 0, {"db_execute ", "run_command "}, ""},
      {"help frob", 2, {}, "zeltctl: no command is named 'frob'"},
      {"frob", 2, {}, "zeltctl: unknown word 'frob'"},
      {"--frob", 2, {}, "zeltctl: unknown option '--frob'"},
      {"--data-dir", 2, {}, "zeltctl: --data-dir needs a value"},
      {"db_execute '{}'", 2, {}, "to run that command: zeltctl call db_execute JSON"},
      {"call", 2, {}, "zeltctl: call needs a command name"},
      {"call data_dir '{}' extra", 2, {}, "zeltctl: unexpected word 'extra' after the call's JSON"},
      {"commands --all", 2, {}, "zeltctl: unexpected word '--all' after commands"},
      {"--github-web http://x", 2, {}, "zeltctl: --github-web needs an https address"},
  };
  for (const auto& c : cases) {
    CtlStreams r = zeltctl_streams(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    for (const auto& line : c.out)
      EXPECT_NE(r.out.find(line), std::string::npos) << c.args << ": " << line << "\n" << r.out;
    // A usage error must also carry the hint to try --help. Success must leave standard error
    // empty, so the err field of those cases is not read.
    if (c.status == 2) {
      EXPECT_EQ(r.out, "") << c.args;
      EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
      EXPECT_NE(r.err.find("Try 'zeltctl --help' for more."), std::string::npos) << c.args;
    } else {
      EXPECT_EQ(r.err, "") << c.args;
    }
  }
}

// The list names every command once, in the table's order, with its summary;
// --json gives each one's keys for scripts.
TEST(ZeltctlTest, CommandsListsEveryCommandAndItsKeys) {
  CtlStreams list = zeltctl_streams("commands");
  std::istringstream lines(list.out);
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_NE(line.find("  "), std::string::npos) << "no summary: " << line;
    names.push_back(line.substr(0, line.find(' ')));
  }
  // The count is pinned here and again for the JSON table, so adding or removing a command means
  // changing both numbers.
  ASSERT_EQ(names.size(), 117u);
  EXPECT_EQ(names.front(), "db_execute");
  EXPECT_EQ(names.back(), "run_command");

  CtlStreams json = zeltctl_streams("commands --json");
  EXPECT_EQ(json.status, 0);
  const Json table = Json::parse(json.out);
  ASSERT_EQ(table.size(), 117u);
  EXPECT_EQ(table[0]["name"], "db_execute");
  // The first key of db_execute has a type with members of its own; sql comes first, matching its
  // place in the array the next test sends.
  EXPECT_EQ(table[0]["keys"][0]["type"]["members"][0]["name"], "sql");
}

TEST(ZeltctlTest, SqlBridgeWorksOnAFreshDataDirectory) {
  testing::TempDir dir;
  std::string base = "--data-dir " + (dir / "data").string() + " ";
  CtlRun r = zeltctl_stdout(base + R"(call db_execute '{"args":["SELECT count(*) FROM labels",[],"values"]}')");
  EXPECT_EQ(r.status, 0);
  // The 14 labels come from zeltctl's own set-up, as the data directory did not exist before this
  // call.
  EXPECT_EQ(r.out, "ok {\"rows\":[[14]]}\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "logs" / "zelt.log"));
}

TEST(ZeltctlTest, FailedSetUpAnswersEveryCommandWithIt) {
  testing::TempDir dir;
  {
    std::filesystem::create_directories(dir / "data");
    FILE* f = std::fopen((dir / "data" / "zelt.db").c_str(), "w");
    // 4096 bytes of x lack the header SQLite expects, so opening the database fails during set-up.
    std::fputs(std::string(4096, 'x').c_str(), f);
    std::fclose(f);
  }
  // data_dir otherwise just answers a path, yet here it gives the set-up error too.
  CtlRun r = zeltctl_stdout("--data-dir " + (dir / "data").string() + " call data_dir");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "err \"Failed to setup app: Database error: file is not a database\"\n");
}

TEST(ZeltctlTest, UpdatesFromALocalFeed) {
  testing::TempDir dir;
  testing::MinisignKeyPair key(dir / "key");
  testing::make_installation(dir / "install", "0.3.4", "old");
  std::string package = testing::make_release_package("new");
  testing::TestHttpServer server;
  server.serve("/zelt.tar.gz", package, 200, "application/gzip");
  Json feed = {{"version", "9.0.0"}, {"notes", "Big"}};
  // The feed is keyed by the release target of this build, and the signature is made from the
  // package together with its version, 9.0.0.
  feed["platforms"][platform::release_target()] = {{"url", server.url("/zelt.tar.gz")},
                                                   {"signature", base64_encode(key.sign_release(package, "9.0.0"))}};
  server.serve("/latest.json", feed.dump());

  std::string options = "--data-dir " + (dir / "data").string() + " --install-dir " + (dir / "install").string() +
                        " --update-key " + key.configured_pubkey();
  CtlRun first = zeltctl(options + " call update_install");
  EXPECT_EQ(first.out, "err \"No update is waiting: check for updates first.\"\n");
  // Check and install go to one process as two input lines, so the install finds the update the
  // check left waiting.
  CtlRun r = zeltctl(options, "update_check {\"feed\":\"" + server.url("/latest.json") + "\"}\nupdate_install\n");
  EXPECT_EQ(r.out, "ok {\"version\":\"9.0.0\",\"current_version\":\"0.3.4\",\"date\":null,\"body\":\"Big\"}\nok null\n");
  EXPECT_EQ(r.status, 0);
  // The installation began with "old", so "new" here shows that the package was really put in
  // place.
  EXPECT_EQ(read_file_or_throw(dir / "install/current/bin/zelt"), "new");
}

TEST(ZeltctlTest, DiagnosticsExport) {
  testing::TempDir dir;
  std::string dest = (dir / "support.zip").string();
  CtlRun r = zeltctl("--data-dir " + (dir / "data").string() + " call diagnostics_export '" +
                     Json{{"args", {{"dest_path", dest}, {"policy_json", "{}"}, {"app_version", "0.3.4"}}}}.dump() + "'");
  EXPECT_EQ(r.status, 0);
  // zeltctl sets the data directory up first, so the archive holds its log file too.
  EXPECT_EQ(r.out, "ok {\"path\":\"" + dest + "\",\"files\":3,\"bytes\":" +
                       std::to_string(std::filesystem::file_size(dest)) + "}\n");
}

// Nothing here reaches a network: the account asks only the keychain, and each
// refusal comes before any request.
TEST(ZeltctlTest, GitlabSignInRefusalsAndAccountWithoutNetwork) {
  testing::TempDir dir;
  CtlRun r = zeltctl("--data-dir " + (dir / "data").string(),
                     "git_sync_gitlab_account {\"args\":{\"host\":\" GitLab.Example.COM:443/ \"}}\n"
                     "git_sync_gitlab_sign_in {\"args\":{\"host\":\"http://gitlab.example.com\",\"token\":\"x\"}}\n"
                     "git_sync_gitlab_sign_in {\"args\":{\"host\":\"ada@gitlab.example.com\",\"token\":\"x\"}}\n"
                     "git_sync_gitlab_sign_in {\"args\":{\"host\":\"gitlab.example.com/team\",\"token\":\"x\"}}\n"
                     "git_sync_gitlab_sign_in {\"args\":{\"host\":\"gitlab.example.com\",\"token\":\" \\n\"}}\n");
  EXPECT_EQ(r.out,
            "ok {\"host\":\"https://gitlab.example.com\",\"username\":null,\"state\":\"none\"}\n"
            "err \"Zelt signs in to GitLab over https only: a token sent over http could be read by anyone on the "
            "network.\"\n"
            "err \"Put the token in the token field, not in the address.\"\n"
            "err \"Type the GitLab server's address only, like https://gitlab.example.com\"\n"
            "err \"Paste the token GitLab showed you.\"\n");
}

}  // namespace
}  // namespace zelt
