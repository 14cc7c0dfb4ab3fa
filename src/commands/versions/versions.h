#pragma once
// The version commands: keep a record's current state, read one version, put
// one back, and list a file's or record's versions.
#include "dispatch/call_context.h"

namespace zelt::commands {

Json versions_snapshot_record(CallContext& ctx);
Json versions_content(CallContext& ctx);
Json versions_restore(CallContext& ctx);
Json versions_list(CallContext& ctx);

}  // namespace zelt::commands
