#pragma once
// The window labels the application gives its web views.
#include <string_view>

namespace zelt::desktop {

inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::string_view kPythonWindowPrefix = "python-run-";
inline constexpr std::string_view kRenderCheckPrefix = "render-check-";

// "python-run-" followed by one or more of the digits 0 to 9 (a calculation window).
bool is_python_window_label(std::string_view label);
// "render-check-" followed by anything, nothing included.
bool is_render_check_label(std::string_view label);

}  // namespace zelt::desktop
