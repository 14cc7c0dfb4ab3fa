#pragma once
// The argument record and the answer of `run_command`.
#include <cstdint>
#include <optional>
#include <string>

#include "core/json.h"
#include "dispatch/decode.h"

namespace zelt {

// In this field order, so that the array form [cwd, command, timeout_secs,
// run_id] decodes too; other keys are ignored.
struct RunCommandArgs {
  std::string cwd;
  std::string command;
  std::optional<std::uint64_t> timeout_secs;
  std::string run_id;
  ZELT_RECORD(RunCommandArgs, ZELT_FIELD(cwd), ZELT_FIELD(command), ZELT_FIELD(timeout_secs), ZELT_FIELD(run_id))
};

struct RunCommandResult {
  // None when a signal ended the shell (the kill after a timeout among them).
  std::optional<int> exit_code;
  bool timed_out = false;
  std::uint64_t duration_ms = 0;
  std::string stdout_tail;
  std::string stderr_tail;
  std::uint64_t stdout_bytes = 0;
  std::uint64_t stderr_bytes = 0;
  // Relative to the workspace root.
  std::string log_path;
};

// The answer as the assistant reads it, members in the order above.
Json to_json(const RunCommandResult& result);

}  // namespace zelt
