#pragma once
// The user's answer to the join question: how the repository's data and this
// computer's data of a space go together ("replace", "add" or "mirror"). When
// another computer started the repository over, the local repository is first
// rebuilt from the remote branch; then the first sync runs with that mode,
// and only its success lifts the started-over mark.
#include <string_view>

#include "git_sync/connect/first_sync.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// The three answers, compared exactly.
bool is_join_mode(std::string_view mode);

// Refusals: ensure_own_space's; "No repository is connected"; "Choose
// replace, add or mirror". A GitHub sign-in left pending by the device flow
// is discarded. The rebuild and the clearing of the sync bookkeeping run
// under the sync lock and the sync folder's lock ("A sync is already
// running"), both released before the first sync, which takes them itself;
// "Reset task failed: {}" when that task ends abnormally. A failed first sync leaves `reset_by` in place.
FirstSyncResult answer_join_choice(Core& core, std::string_view org_id, std::string_view mode);

}  // namespace zelt::git_sync
