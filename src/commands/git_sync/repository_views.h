#pragma once
// The commands that show what a space's repository holds and would bring,
// without changing anything: the pending changes both ways, one change side by
// side, the changes of one commit, and the history.
#include <string>

#include "dispatch/call_context.h"
#include "dispatch/decode.h"

namespace zelt {

struct CommitArgs {
  std::string org_id;
  std::string commit;
  ZELT_RECORD(CommitArgs, ZELT_FIELD(org_id), ZELT_FIELD(commit))
};

namespace commands {
Json git_sync_changes(CallContext& ctx);
Json git_sync_change_detail(CallContext& ctx);
Json git_sync_commit_changes(CallContext& ctx);
Json git_sync_history(CallContext& ctx);
}  // namespace commands

}  // namespace zelt
