#pragma once
// The command reference (docs/commands.md) as zeltctl carries it: one entry
// per command under its heading "### NAME", whose first line is the command's
// summary.
#include <optional>
#include <string>
#include <string_view>

namespace zelt::ctl {

// The entry of a command, heading included; none for a name without one.
std::optional<std::string> reference_entry(std::string_view name);
// The first line of the entry's text; empty without an entry.
std::string reference_summary(std::string_view name);

}  // namespace zelt::ctl
