/*
 * Turns the result of a run into its JSON answer; without an exit code the key is still there,
 * holding an empty Json value.
 */
#include "commands/run/run_command_records.h"

namespace zelt {

Json to_json(const RunCommandResult& result) {
  Json out = Json::object();
  out["exit_code"] = result.exit_code ? Json(*result.exit_code) : Json();
  out["timed_out"] = result.timed_out;
  out["duration_ms"] = result.duration_ms;
  out["stdout_tail"] = result.stdout_tail;
  out["stderr_tail"] = result.stderr_tail;
  out["stdout_bytes"] = result.stdout_bytes;
  out["stderr_bytes"] = result.stderr_bytes;
  out["log_path"] = result.log_path;
  return out;
}

}  // namespace zelt
