#pragma once
#include "core/core.h"
#include "command_table/command_table.h"

namespace zelt {

// The pool a command's task starts on: the blocking pool for the SQL bridge,
// the task pool for every other task (and for an unknown name).
WorkerPool& task_pool_of(Core& core, const CommandEntry* entry);

// Finds the command by its exact name and runs it: in the dispatcher for the
// three short commands, as a detached task on its pool for all others (in
// place when the caller already is such a task on that pool: one thread hop
// less). False for an unknown
// name, whose call is dropped (the shell answers "Command {} not found").
bool dispatch_command(Core& core, Call call, bool already_on_a_task = false);

}  // namespace zelt
