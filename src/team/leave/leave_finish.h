#pragma once
// The last step of every path of a leave: the space's data comes off this
// computer (unless another account here still uses it). A removal that does
// not finish is not a failed leave: the person has left, and the space
// switcher offers to remove the rest. The caller holds the sync lock and not
// the database guard.
#include <filesystem>
#include <string_view>

#include "team/leave/leave_result.h"

namespace zelt {
class Core;
}

namespace zelt::team {

// Sets result.shared_computer, or appends the warning that not all the data
// came off. Never throws.
void remove_data_after_leave(Core& core, const std::filesystem::path& data_dir, std::string_view person,
                             LeaveResult& result);

}  // namespace zelt::team
