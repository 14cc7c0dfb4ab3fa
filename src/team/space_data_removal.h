#pragma once
// Taking a left team space's data off this computer on request: refused while
// the person is still in the space, while the leave is not settled, and while
// another account here still uses it. Runs under the sync lock, so no sync can
// export or import the space meanwhile; the database guard is held only for
// the checks and the rows, files are removed after it.
#include <filesystem>
#include <optional>
#include <string_view>

#include "team/membership_event.h"

namespace zelt {
class Core;
}

namespace zelt::team {

// The blocking part of `space_remove_data`, for a space id that is UUID text.
// Answers another account's settled leave of the space (shared_computer true)
// for the page to report, or none. AppError Other with the refusal's sentence;
// AppError Database, with no file removed and the repository connection kept.
std::optional<MembershipEvent> remove_space_data(Core& core, const std::filesystem::path& data_dir,
                                                 std::string_view space_id, std::string_view own_id);

}  // namespace zelt::team
