#pragma once
// Timestamps as the program stores and shows them.
#include <chrono>
#include <cstdint>
#include <string>

namespace zelt {

using SystemTime = std::chrono::system_clock::time_point;

// "%Y-%m-%dT%H:%M:%S.mmmZ" in UTC, milliseconds truncated (never rounded up).
std::string format_iso_millis(SystemTime t);
// RFC 3339 in UTC with "+00:00" and 0, 3, 6 or 9 fraction digits, as few as the
// time's nanoseconds need.
std::string format_rfc3339(SystemTime t);
// Milliseconds since the epoch.
std::int64_t unix_millis(SystemTime t);

}  // namespace zelt
