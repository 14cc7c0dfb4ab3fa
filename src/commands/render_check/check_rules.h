#pragma once
// The rules a render check's arguments must pass before anything is opened.
#include <chrono>
#include <cstdint>
#include <string_view>

namespace zelt::render_check {

inline constexpr int kCheckHeight = 900;
inline constexpr int kMinWidth = 320;
inline constexpr int kMaxWidth = 1600;

// "check-", 1 to 16 hexadecimal digits of either case, ".html".
bool is_check_file_name(std::string_view name);
// 1 to 64 characters, each an ASCII letter, an ASCII digit or "-".
bool is_check_token(std::string_view token);
// The window's inner width: 320 to 1,600 logical pixels, to the nearest whole one.
int check_window_width(double width);
// How long a check waits for its report: 1 to 60 seconds.
std::chrono::milliseconds check_wait(std::uint64_t timeout_ms);

}  // namespace zelt::render_check
