#pragma once
// export_pdf_native: an HTML page laid out by a hidden web view, measured,
// printed as one tall page and cut into pages at its block bottoms.
#include <string_view>

#include "dispatch/call_context.h"

namespace zelt::commands {

inline constexpr std::string_view kPdfLogTarget = "zelt_desktop_lib::commands::pdf";

Json export_pdf_native(CallContext& ctx);

}  // namespace zelt::commands
