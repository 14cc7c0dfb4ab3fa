#pragma once
// The table of every command the front end can call: its exact name, how it runs,
// its body and the argument keys the body reads (which the command reference
// and `zeltctl commands` are made from).
#include <span>
#include <string_view>

#include "core/json.h"
#include "dispatch/call_context.h"
#include "dispatch/key_specs.h"

namespace zelt {

enum class RunMode {
  Task,          // a detached task on the worker pool
  InDispatcher,  // answered before dispatch returns (short, no database)
};

using CommandBody = Json (*)(CallContext&);

struct CommandEntry {
  std::string_view name;
  RunMode mode;
  CommandBody body;
  KeySpecs keys;  // in the order the body reads them
};

std::span<const CommandEntry> command_table();
// Exact, case-sensitive look-up; null for an unknown name.
const CommandEntry* find_command(std::string_view name);

}  // namespace zelt
