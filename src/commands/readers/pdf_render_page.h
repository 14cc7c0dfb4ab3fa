#pragma once
// The page's command for one page of a stored PDF as a PNG picture.
#include "dispatch/call_context.h"

namespace zelt::commands {

Json pdf_render_page(CallContext& ctx);

}  // namespace zelt::commands
