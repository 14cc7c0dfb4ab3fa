#pragma once
// Moving a space's stored sign-in along when its repository moves to another
// address on the same server, so that the sync keeps working without a new
// token. A GitLab sign-in kept for the whole server already covers the new
// repository and stays where it is; nothing ever moves to another host.
#include <filesystem>
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// For an unchanged sign-in key (two repositories on the GitHub web host share
// one) nothing moves. Otherwise, when the new remote is a web address on the
// same https host as the old one and the old sign-in is not the server's
// GitLab sign-in, the old remote's sign-in is written for the new remote
// (AppError Keyring on failure) and forgotten for the old one unless another
// connected space (other than `sync_dir`) relies on it. Blocks on the keychain.
void carry_sign_in_over(Core& core, const std::filesystem::path& data_dir, const std::filesystem::path& sync_dir,
                        std::string_view old_remote, std::string_view new_remote);

}  // namespace zelt::git_sync
