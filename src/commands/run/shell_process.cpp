#include "commands/run/shell_process.h"

#include <cerrno>
#include <csignal>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/error.h"

extern char** environ;

namespace zelt::run {

namespace {

[[noreturn]] void fail_to_start(int err) {
  throw AppError::other(fmt::format("Could not start the shell: {}", AppError::io_errno(err).message()));
}

// The application's own environment with the two variables of a workspace command.
std::vector<std::string> child_environment(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    if (text.starts_with("ZELT_WORKSPACE=") || text.starts_with("PYTHONUNBUFFERED=")) continue;
    out.emplace_back(text);
  }
  out.push_back("ZELT_WORKSPACE=" + folder.native());
  // Python programs the command runs write as they go, so the tails and the log keep up.
  out.push_back("PYTHONUNBUFFERED=1");
  return out;
}

[[noreturn]] void fail_to_wait(int err) {
  throw AppError::other(fmt::format("Could not wait for the command: {}", AppError::io_errno(err).message()));
}

}  // namespace

ShellProcess::ShellProcess(Core& core, const ShellLaunch& launch) {
  StartedChild child = start_child_in_own_group(
      ChildStart{launch.shell, {"-lc", launch.command}, child_environment(launch.folder), launch.folder},
      fail_to_start);
  pid_ = child.pid;
  stdout_ = std::move(child.stdout_read);
  stderr_ = std::move(child.stderr_read);
  end_ = std::move(child.end);
  try {
    group_.emplace(core, pid_);
  } catch (...) {
    ::kill(-pid_, SIGKILL);
    wait_reaped();
    throw;
  }
}

ShellProcess::~ShellProcess() {
  if (!reaped_) kill_run_group();
}

std::optional<ShellEnd> ShellProcess::check_end() { return peek_child_end(pid_, fail_to_wait); }

void ShellProcess::kill_run_group() {
  if (reaped_) return;
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  wait_reaped();
}

void ShellProcess::reap() {
  if (!reaped_) wait_reaped();
}

void ShellProcess::wait_reaped() {
  // Out of the registry first: once reaped, the group's id may be given out again.
  if (group_) group_->leave();
  reap_child(pid_);
  reaped_ = true;
}

void ShellProcess::close_output() {
  stdout_ = UniqueFd();
  stderr_ = UniqueFd();
}

}  // namespace zelt::run
