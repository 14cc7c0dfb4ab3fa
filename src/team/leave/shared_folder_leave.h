#pragma once
// Leaving a team space that still syncs through a shared folder: there is no
// repository to tell the others through, so the leave is recorded here only
// and the space's data comes off this computer.
#include "team/leave/leave_context.h"
#include "team/leave/leave_result.h"

namespace zelt::team {

// Blocking; takes the sync lock. The answer is never confirmed. AppError Other
// when the lock stays busy; mark_member_left's errors.
LeaveResult leave_shared_folder_space(Core& core, const LeaveContext& leave);

}  // namespace zelt::team
