#pragma once
// `run_command`: one shell command line of the assistant, run in a folder of
// the workspace through the user's login shell, with a time limit that kills
// everything it started, answered with the ends of both output streams and
// the place of the full log.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/run/run_command_records.h"
#include "core/json.h"
#include "dispatch/call_context.h"

namespace zelt::run {

inline constexpr std::string_view kRunLogTarget = "zelt_desktop_lib::commands::run";

// 1 or more ASCII letters, digits and dashes: the id names a file.
bool is_valid_run_id(std::string_view run_id);
// 120 when none is given; then at least 1 and at most 600.
std::uint64_t effective_timeout_secs(std::optional<std::uint64_t> requested);
// The log's path relative to the workspace root, as the assistant reads it
// back: "<cwd without trailing slashes>/.zelt/runs/<run id>.log".
std::string run_log_path(std::string_view cwd, std::string_view run_id);

// Throws AppError (Other with the runner's own sentences, or Io).
RunCommandResult run_command(Core& core, const RunCommandArgs& args);

}  // namespace zelt::run

namespace zelt::commands {

Json run_command(CallContext& ctx);

}  // namespace zelt::commands
