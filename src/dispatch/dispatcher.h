#pragma once
#include "core/core.h"

namespace zelt {

// Finds the command by its exact name and runs it: in the dispatcher for the
// three short commands, as a detached task for all others. False for an unknown
// name, whose call is dropped (the shell answers "Command {} not found").
bool dispatch_command(Core& core, Call call);

}  // namespace zelt
