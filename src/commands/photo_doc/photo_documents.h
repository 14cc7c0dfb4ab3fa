#pragma once
// The photo document's commands: stage one photo into a staging folder of the
// application-data directory, assemble staged pages into one PDF file there,
// and remove a staging folder. Every path is guarded first; the photo itself
// may be anywhere the process can read.
#include "dispatch/call_context.h"

namespace zelt::commands {

Json photo_stage_one(CallContext& ctx);
Json photo_assemble(CallContext& ctx);
Json photo_cleanup(CallContext& ctx);

}  // namespace zelt::commands
