/*
 * Carries one shell command from its arguments to a result. The arguments are checked first, then
 * the folder, the log and the shell are made in that order, and read_run_output fills the two
 * tails and the log until the run ends. How it ended decides whether the shell is reaped or its
 * group killed; only then are the pipes closed, the footer written and the tails formatted. The
 * folder is absolute because the shell is given it as its working folder.
 */
#include "commands/run/run_command.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <fmt/format.h>

#include "commands/run/command_shell.h"
#include "commands/run/output_tail.h"
#include "commands/run/read_run_output.h"
#include "commands/run/run_log.h"
#include "commands/run/shell_process.h"
#include "core/error.h"
#include "core/files.h"
#include "core/utf8_text.h"
#include "workspace/workspace_path.h"

namespace zelt::run {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kDefaultTimeoutSecs = 120;
constexpr std::uint64_t kLongestTimeoutSecs = 600;

bool is_run_id_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

bool is_valid_run_id(std::string_view run_id) {
  // The test for empty is needed because all_of is true for an empty range, which would let
  // through a log named just ".log".
  return !run_id.empty() && std::all_of(run_id.begin(), run_id.end(), is_run_id_char);
}

std::uint64_t effective_timeout_secs(std::optional<std::uint64_t> requested) {
  if (!requested) return kDefaultTimeoutSecs;
  // A request of 0 becomes 1 and one of 5000 becomes 600, so an odd value is adjusted, not
  // refused.
  return std::clamp<std::uint64_t>(*requested, 1, kLongestTimeoutSecs);
}

std::string run_log_path(std::string_view cwd, std::string_view run_id) {
  while (!cwd.empty() && cwd.back() == '/') cwd.remove_suffix(1);
  // With the cwd "tools/" and the run id "r-1" this gives "tools/.zelt/runs/r-1.log".
  return fmt::format("{}/.zelt/runs/{}.log", cwd, run_id);
}

RunCommandResult run_command(Core& core, const RunCommandArgs& args) {
  if (!is_valid_run_id(args.run_id)) throw AppError::other("run_id must be letters, digits and dashes");
  if (trim_white_space(args.command).empty()) throw AppError::other("command is empty");
  const fs::path folder = fs::absolute(workspace::resolve_workspace_path(core, args.cwd).target);
  create_dirs(folder);
  const fs::path runs = folder / ".zelt" / "runs";
  create_dirs(runs);
  const std::uint64_t timeout_secs = effective_timeout_secs(args.timeout_secs);

  // Opened before the shell starts, so a log that cannot be created ends the call with no command
  // run.
  RunLog log(runs / (args.run_id + ".log"));
  log.write_header(args.command, folder);

  // Taken before the launch, so the time the shell needs to start counts towards the deadline and
  // the duration.
  const auto started = Clock::now();
  // If anything below throws before the shell is reaped, this object's destructor kills the whole
  // group.
  ShellProcess shell(core, ShellLaunch{command_shell(core), args.command, folder});
  OutputTail out(kStdoutTailBytes);
  OutputTail err(kStderrTailBytes);
  const RunOutput output = read_run_output(shell, log, out, err, started + std::chrono::seconds(timeout_secs));

  RunCommandResult result;
  // A run stopped by the end of the core is not a timeout: it gets the exit footer, with "None"
  // unless the shell had already exited by itself.
  result.timed_out = output.ending == RunEnding::TimedOut;
  if (output.ending == RunEnding::Finished) {
    shell.reap();
  } else {
    // Everything the command started goes, before the shell is reaped; a
    // process that left the group is only no longer read.
    shell.kill_run_group();
  }
  shell.close_output();
  // The shell's own code when it had exited by itself, also when what it left
  // behind held the output open past the deadline.
  if (output.shell_end) result.exit_code = output.shell_end->exit_code;
  // Measured after the kill and the reaping, so a timed-out run can report more than its limit.
  result.duration_ms = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());

  if (result.timed_out)
    log.write_timeout_footer(timeout_secs);
  else
    log.write_exit_footer(result.exit_code, result.duration_ms);

  result.stdout_tail = format_output_tail(out);
  result.stderr_tail = format_output_tail(err);
  result.stdout_bytes = out.total();
  result.stderr_bytes = err.total();
  // Never the command's text: a command line can hold a secret.
  core.log().info(kRunLogTarget, "run_command: exit={} timed_out={} ms={} out={}B err={}B",
                  exit_status_text(result.exit_code), result.timed_out, result.duration_ms, result.stdout_bytes,
                  result.stderr_bytes);
  result.log_path = run_log_path(args.cwd, args.run_id);
  return result;
}

}  // namespace zelt::run

namespace zelt::commands {

Json run_command(CallContext& ctx) { return to_json(run::run_command(ctx.core(), ctx.args<RunCommandArgs>())); }

}  // namespace zelt::commands
