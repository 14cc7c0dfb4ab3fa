#pragma once
// The rule for a GitHub account name as a person types it into the people
// commands: the cleaned name is what goes into the request path and the answer.
#include <string>
#include <string_view>

namespace zelt::team {

// White space trimmed, every leading "@" removed; then 1 to 39 ASCII letters,
// digits and "-", neither beginning nor ending with "-" and without "--".
// AppError Other "That is not a GitHub account name." otherwise.
std::string check_github_login(std::string_view typed);

}  // namespace zelt::team
