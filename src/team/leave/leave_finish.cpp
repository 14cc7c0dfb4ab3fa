/*
 * Takes the left space's data off the computer as the last step of a leave, and reports trouble as
 * a warning in the result.
 */
#include "team/leave/leave_finish.h"

#include <exception>

#include <fmt/format.h>

#include "core/core.h"
#include "core/error.h"
#include "team/left_space_data.h"

namespace zelt::team {

void remove_data_after_leave(Core& core, const std::filesystem::path& data_dir, std::string_view person,
                             LeaveResult& result) {
  try {
    result.shared_computer = remove_left_space_data(core, data_dir, result.space_id, person);
  } catch (...) {
    // Caught here because the leave is already recorded; throwing would make it look failed.
    result.shared_computer = false;
    result.warnings.push_back(fmt::format(
        "Not all of {}'s data could come off this computer ({}). The space switcher offers to remove the rest.",
        result.name, to_app_error(std::current_exception()).display()));
  }
}

}  // namespace zelt::team
