#pragma once
// The job of a calculation as the assistant sends it: the checks it must pass
// before it waits in line, its time limit, and the script that hands it to
// the calculations page.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.h"

namespace zelt::python {

inline constexpr std::string_view kStoppedText = "stopped: the user pressed Stop";
inline constexpr std::string_view kTimedOutAnswer = R"({"timed_out":true})";

// An input file's name under /data: 1 to 255 bytes, no leading ".", no "/" or
// "\", no control character (U+0000..U+001F, U+007F..U+009F).
bool is_valid_input_file_name(std::string_view name);

// The job text parsed with its members in their order. Throws AppError Other
// "not a job: …" (the reader's message), "a job needs code", or the input
// file sentence. A "files" that is not an array is not looked at.
Json parse_calculation_job(std::string_view job_text);

// The time the page has for a run once it has the job: 1 to 120 s.
std::chrono::milliseconds calculation_limit(std::uint64_t timeout_ms);

// "window.__zeltRun(<job>)", the job written compactly with U+2028 and U+2029
// escaped (as they may stand in a JSON string, but not in a script's).
std::string calculation_script(const Json& job);

}  // namespace zelt::python
