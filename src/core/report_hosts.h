#pragma once
// The sentinel hosts that hidden pages navigate to when they report. Both are
// under the reserved ".invalid" domain, so no such navigation can reach a
// network; the native filters and the pages' templates use these same values.
#include <string_view>

namespace zelt {

inline constexpr std::string_view kPythonReportHost = "calc-report.zelt.invalid";
inline constexpr std::string_view kRenderCheckReportHost = "render-check-report.zelt.invalid";

}  // namespace zelt
