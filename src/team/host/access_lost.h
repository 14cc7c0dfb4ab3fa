#pragma once
// A team space's fetch refused as "no access to the repository": when this
// computer had recorded a role for the signed-in account, the host has taken
// the account out of the project, so its member row follows and the sync ends
// with a sentence saying so.
#include <optional>
#include <string_view>

#include "core/error.h"

namespace zelt {
class Core;
}

namespace zelt::team {

inline constexpr std::string_view kNoLongerListedText = "The team's host no longer lists you in this project";

// With a user whose host role is recorded for the space: marks the member
// removed in a transaction of its own and gives the error that ends the sync
// in place of the fetch error; otherwise none. Database errors are thrown.
std::optional<AppError> note_fetch_access_lost(Core& core, std::string_view space_id,
                                               std::optional<std::string_view> user_id, const AppError& fetch_error);

}  // namespace zelt::team
