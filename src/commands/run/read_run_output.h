#pragma once
// Drains both output streams of a run together, in 8 KiB reads, into their
// tails and the log, until the shell has ended and both streams are closed,
// or the run's deadline passes, or the end of the core stops it. The deadline
// bounds the whole run: a process the command left behind (or moved out of
// its group) that keeps a pipe open cannot hold the answer past it.
#include <chrono>
#include <optional>

#include "commands/run/output_tail.h"
#include "commands/run/run_log.h"
#include "commands/run/shell_process.h"

namespace zelt::run {

inline constexpr std::size_t kPumpReadBytes = 8'192;

enum class RunEnding { Finished, TimedOut, Stopped };

struct RunOutput {
  RunEnding ending = RunEnding::Finished;
  // How the shell ended, when it did before the reading ended.
  std::optional<ShellEnd> shell_end;
};

// Throws what `ShellProcess::check_end` throws.
RunOutput read_run_output(ShellProcess& shell, RunLog& log, OutputTail& out, OutputTail& err,
                          std::chrono::steady_clock::time_point deadline);

}  // namespace zelt::run
