#pragma once
// Reading a described change back from a stored report. The reader is strict:
// a row that does not read whole is passed over by its callers, never half used.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/json.h"
#include "sync/space/sync_reports.h"

namespace zelt::sync {

// kind, group, table, id, title, noun and detail are required texts; machine and
// by may be missing or null; findings_added defaults to 0 and must be an
// unsigned integer when present; findings_by defaults to empty. Other members
// are ignored. None for anything else (a wrong type, a negative or fractional
// count, a value that is not an object).
std::optional<ChangeRow> read_change_row(const Json& value);

// A JSON integer that is not negative (a fraction never is one).
bool is_unsigned_integer(const Json& value);

// An object whose every value is an unsigned integer; none otherwise.
std::optional<std::map<std::string, Count>> read_findings_by(const Json& value);

}  // namespace zelt::sync
