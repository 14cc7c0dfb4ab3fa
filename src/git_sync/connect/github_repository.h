#pragma once
// A space's private repository in the signed-in GitHub account: its name, and
// the repository itself, reused when it exists and is private, made otherwise.
// Every request carries the GitHub headers with the account's token.
#include <string>
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// "zelt-sync" for the personal space; team_repository_name for a team space.
std::string default_github_repository_name(std::string_view space_id, bool is_team);

// 1 to 100 bytes, each an ASCII letter or digit, "-", "." or "_". AppError Other
// "Repository names use letters, digits, hyphens, underscores and dots".
void check_github_repository_name(std::string_view name);

// The creation request's body, members by name: auto_init, description,
// has_issues, has_projects, has_wiki, name, private.
std::string github_repository_creation_body(std::string_view name, bool is_team);

// The `clone_url` of the repository `login`/`name`: the existing one when it
// is private, else a new private one. AppError Other: "A repository named {}
// already exists in your account and is public. ...", "GitHub could not create
// the repository (HTTP {}): {}", "GitHub did not return the repository URL",
// "GitHub answered unreadably: {}", "Could not reach GitHub: {}", "HTTP
// client: {}".
std::string find_or_create_github_repository(Core& core, std::string_view token, std::string_view login,
                                             std::string_view name, bool is_team);

}  // namespace zelt::git_sync
