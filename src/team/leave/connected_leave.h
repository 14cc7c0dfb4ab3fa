#pragma once
// Leaving a team space connected to a repository on the web. Under the sync
// lock the space is synced first, so nothing made here is lost; then either the
// team's host keeps the people (the leave is recorded here and the person stays
// in the host's project), or the repository does, and the leave travels there
// in the person's member file: the data comes off only once a fresh fetch shows
// the repository holds the leave. Until it can tell, the leave stays pending
// for the team tick; when the repository says otherwise, it is undone.
#include "team/leave/leave_context.h"
#include "team/leave/leave_result.h"

namespace zelt::team {

// Blocking; renews the token, then takes the sync lock and releases it on
// every path. Every refusal before the leave is marked changes nothing but
// what the first syncs merged. AppError Other with the sentence for the user;
// AppError Database.
LeaveResult leave_connected_space(Core& core, const LeaveContext& leave);

}  // namespace zelt::team
