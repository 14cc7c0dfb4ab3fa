#pragma once
// After a new sign-in (GitHub or GitLab), every space is tried again at the
// next automatic pass instead of waiting out its back-off.
namespace zelt {
class Core;
}

namespace zelt::git_sync {

// For every space entry of the sync states: no next attempt, sync at the next
// pass, and no last error when that error was a refused sign-in (other errors
// stay). Holds the states only for the loop; never fails.
void retry_spaces_after_sign_in(Core& core);

}  // namespace zelt::git_sync
