#pragma once
// Telling the team which GitHub account a member syncs with: the signed-in
// person's space_members row of a team space takes the login, stamped so that
// the change wins when teammates merge.
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// Sets `github_login` (and a new `updated_at`) only when it differs from
// `login`; nobody signed in, no database or any failure: nothing happens.
// Takes the database guard itself: the caller must not hold it.
void set_member_github_login(Core& core, std::string_view space_id, std::string_view login);

}  // namespace zelt::git_sync
