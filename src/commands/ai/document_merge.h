#pragma once
// The same file stored twice in a space: the groups of copies, the plan of
// merging one copy into another, and the merge itself.
#include "dispatch/call_context.h"

namespace zelt::commands {

// The space's groups of documents that share a file hash.
Json kb_duplicates(CallContext& ctx);
// The MergeReport of merging `drop` into `keep`, nothing changed.
Json kb_merge_plan(CallContext& ctx);
// The merge carried out on the blocking pool; its MergeReport.
Json kb_merge_apply(CallContext& ctx);

}  // namespace zelt::commands
