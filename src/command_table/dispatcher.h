#pragma once
#include "core/core.h"

namespace zelt {

// Finds the command by its exact name and runs it: in the dispatcher for the
// three short commands, as a detached task for all others (in place when the
// caller already is such a task: one thread hop less). False for an unknown
// name, whose call is dropped (the shell answers "Command {} not found").
bool dispatch_command(Core& core, Call call, bool already_on_a_task = false);

}  // namespace zelt
