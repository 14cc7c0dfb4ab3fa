#pragma once
// Exports written where the user chose in the save dialog: any path the process
// may write to, refusing only a blank one. Missing folders are not made.
#include "dispatch/call_context.h"

namespace zelt::commands {
Json export_write_file(CallContext& ctx);
Json export_write_binary(CallContext& ctx);
}  // namespace zelt::commands
