#pragma once
// Reading the stamps stored in timestamp columns. Stamps are compared by their
// instants: `now_iso` texts, SQLite's own datetime form and bare dates all read.
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/time.h"

namespace zelt::sync {

// Milliseconds since the Unix epoch (UTC), or none when the text is not one of:
// an RFC 3339 date-time with an offset (separator T, t or a blank; Z, z or
// ±hh:mm; a seconds value of 60 accepted); a date and time without offset, read
// as UTC ("T" or a blank between, optional fraction); a bare date, read as
// midnight UTC. Surrounding white space is ignored; fractions are truncated.
std::optional<std::int64_t> parse_timestamp_millis(std::string_view text);

// The same, 0 (the epoch) when the text does not read: a stamp that cannot be
// read still compares, as the epoch.
std::int64_t millis_or_epoch(std::string_view text);

// Milliseconds since the Unix epoch of an RFC 3339 date-time with an offset
// alone (the first form above, without surrounding white space); none otherwise.
std::optional<std::int64_t> parse_rfc3339_millis(std::string_view text);

// Whether the stamp reads and is not later than `now`.
bool is_not_in_future(std::string_view text, SystemTime now);

}  // namespace zelt::sync
