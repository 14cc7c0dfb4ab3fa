#pragma once
// A core whose workspace commands run in /bin/sh with a home folder of the
// test's own (a login shell reads its profile there), and the helpers the
// runner's tests share: the call, the log file, processes by pid file.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "core/config.h"
#include "core/files.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "support/test_core.h"

namespace zelt::testing {

inline AppConfig config_with_sh() {
  AppConfig config;
  config.command_shell = "/bin/sh";
  return config;
}

struct RunFixture : ::testing::Test {
  TestCore t{config_with_sh()};
  TempDir home;
  std::optional<std::string> saved_home;

  void SetUp() override {
    if (const char* h = std::getenv("HOME")) saved_home = h;
    ::setenv("HOME", home.path().c_str(), 1);
  }
  void TearDown() override {
    if (saved_home)
      ::setenv("HOME", saved_home->c_str(), 1);
    else
      ::unsetenv("HOME");
  }

  std::filesystem::path root() const { return t.data_dir / "workspace"; }

  Answer call(const Json& args) { return t.call("run_command", dump_compact(Json{{"args", args}})); }
  // Runs `command` in "s1" as run "r"; fails the test for a refusal.
  Json run(const std::string& command, std::optional<std::uint64_t> timeout_secs = 30) {
    Json args{{"cwd", "s1"}, {"command", command}, {"run_id", "r"}};
    if (timeout_secs) args["timeout_secs"] = *timeout_secs;
    Answer a = call(args);
    EXPECT_TRUE(a.ok) << command << ": " << a.value;
    return a.value;
  }
  // The refusal's text; "ok" for an answer.
  std::string error(const Json& args) {
    Answer a = call(args);
    return a.ok ? "ok" : a.value.get<std::string>();
  }
  std::string log_of(const std::string& relative) { return read_file_or_throw(root() / relative); }
  std::string run_log() { return log_of("s1/.zelt/runs/r.log"); }

  // The pid a command wrote to a file of its folder.
  pid_t pid_in(const std::string& file) { return static_cast<pid_t>(std::stol(log_of("s1/" + file))); }
};

// Whether the process still runs (a zombie nobody reaps has ended).
inline bool is_running(pid_t pid) {
  if (::kill(pid, 0) != 0) return false;
  const auto stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return false;
  const auto close = stat->rfind(')');
  return close == std::string::npos || close + 2 >= stat->size() || (*stat)[close + 2] != 'Z';
}

// A SIGKILL takes effect when the process is next scheduled: wait for it a while.
inline bool ends_soon(pid_t pid) {
  for (int i = 0; i < 500 && is_running(pid); ++i) ::usleep(10'000);
  return !is_running(pid);
}

}  // namespace zelt::testing
