#pragma once
// What zeltctl is asked to do, read from the words after its options:
//   call NAME [JSON]    one command
//   (nothing)           one "NAME JSON" line of standard input after another
//   commands [--json]   the list of commands
//   help [NAME], --help, -h
//   --version
// A word it does not understand is a usage error whose sentence names it.
#include <optional>
#include <string>

namespace zelt::ctl {

struct Request {
  enum class Action { Lines, Call, ListCommands, Help, Version };
  Action action = Action::Lines;
  // Call: the command. Help: the command asked about; empty for zeltctl's own usage.
  std::string name;
  std::string payload = "{}";
  // ListCommands: with their keys as JSON.
  bool json = false;
  // The usage error's sentence; none when the words were understood.
  std::optional<std::string> error;
};

// Reads argv[first] onwards.
Request read_request(int argc, const char* const* argv, int first);

}  // namespace zelt::ctl
