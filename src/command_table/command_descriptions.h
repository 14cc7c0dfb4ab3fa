#pragma once
// The command table told as JSON, for the command reference and
// `zeltctl commands --json`: each command's name, how it runs and the keys its
// body reads with their value types (see dispatch/describe.h).
#include "command_table/command_table.h"
#include "core/json.h"

namespace zelt {

// {"name", "runs": "task" or "dispatcher", "keys": [{"name", "optional", "type"}]}
Json describe_command(const CommandEntry& entry);
// Every command in table order.
Json describe_commands();

}  // namespace zelt
