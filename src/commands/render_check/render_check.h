#pragma once
#include "core/json.h"
#include "dispatch/call_context.h"

namespace zelt::commands {

// Opens the check page the front end wrote into "html-preview" in a hidden
// window and answers the report the page posted (a text), or null when none
// came in time.
Json render_check_run(CallContext& ctx);

}  // namespace zelt::commands
