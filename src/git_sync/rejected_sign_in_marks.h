#pragma once
// After a new sign-in or token is stored, the spaces that relied on the same
// sign-in no longer wait for the user: their "no longer accepted" marks go.
#include <filesystem>
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// For every sync folder whose git.json names a remote of the same sign-in key
// as `remote_or_key` and carries `token_rejected_at`: the mark goes (a file
// that cannot be saved is passed over). Then every space is asked to sync at
// the next automatic pass. Never fails.
void clear_rejected_sign_in_marks(Core& core, const std::filesystem::path& data_dir, std::string_view remote_or_key);

}  // namespace zelt::git_sync
