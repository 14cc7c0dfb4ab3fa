#pragma once
// Which GitHub account a token belongs to: GET "/user" on the hosts setting's
// GitHub API address with the GitHub headers. Blocks for one request.
#include <string>
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// The login of the token. AppError Other: "HTTP client: {}", "Could not reach
// GitHub: {}", "Needs your sign-in: GitHub no longer accepts the stored one."
// (401), "GitHub answered unreadably: {}", "GitHub did not return the account
// name" (no non-empty text `login`).
std::string fetch_github_login(Core& core, std::string_view token);

// The non-empty text `login` of a "/user" answer body, or the last two errors
// above.
std::string read_github_login(std::string_view body);

}  // namespace zelt::git_sync
