#pragma once
// The sign-ins of the git hosts as the sync reads and writes them: which entry
// a remote's token is under, reading it (with the move of older entries),
// storing, forgetting, and the two questions other steps ask: is a token
// stored for this remote, and does another connected space rely on the same
// sign-in. Every call may block on the keychain: callers are worker threads.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "git_sync/git_config.h"
#include "git_sync/stored_sign_in.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// The key the remote's sign-in is actually stored under: `GITHUB_WEB_ADDRESS`
// for the GitHub web host; else the remote's own key when it has an entry; else
// its GitLab server key when that has one; else the remote's own key.
std::string derive_stored_sign_in_key(Core& core, std::string_view remote);

// The secret stored for the remote, first hit wins: its typed key; its sign-in
// key; on the GitHub web host the older entries (moved, see
// move_older_sign_ins); elsewhere its GitLab server key.
std::optional<std::string> read_stored_secret(Core& core, const std::filesystem::path& data_dir,
                                              std::string_view remote);
// The stored secret as a sign-in; none without a secret or for malformed JSON
// (the entry stays as it is).
std::optional<StoredSignIn> read_stored_sign_in(Core& core, const std::filesystem::path& data_dir,
                                                std::string_view remote);
// Only its token.
std::optional<std::string> read_stored_token(Core& core, const std::filesystem::path& data_dir,
                                             std::string_view remote);

// Writes the secret under derive_sign_in_key (remote). Throws AppError Keyring.
void write_secret_for_remote(Core& core, std::string_view remote, std::string_view secret);
// Deletes the remote's typed token first (so that it never shadows the new
// sign-in; not undone on failure), then writes the sign-in's stored form.
// Throws AppError Keyring.
void write_stored_sign_in(Core& core, std::string_view remote, const StoredSignIn& sign_in);

// Deletes the remote's typed-key entry, when it has a typed key.
void delete_typed_token(Core& core, std::string_view remote);
// Deletes the token the remote uses: its typed token when one is stored (and
// nothing else), otherwise the entry of derive_stored_sign_in_key.
void forget_stored_token(Core& core, std::string_view remote);

// Whether another connected space (the team spaces, then the personal space;
// `sync_dir` itself skipped) has a remote whose stored sign-in key is this
// remote's.
bool is_sign_in_key_shared(Core& core, const std::filesystem::path& data_dir, const std::filesystem::path& sync_dir,
                           std::string_view remote);

// Whether a token is stored for the remote: under its typed key, its sign-in
// key or its GitLab server key; on the GitHub web host also through the move of
// older entries (so this may write).
bool has_stored_token(Core& core, const std::filesystem::path& data_dir, std::string_view remote);

// classify_host_kind, with "other" read as "gitlab" when a GitLab sign-in is
// stored for the remote's server.
std::string host_kind_for_remote(Core& core, std::string_view remote);
// The host kind of a space's repository: host_kind_for_remote of its remote,
// with "other" read as "gitlab" when the configuration says "gitlab".
std::string effective_host_kind(Core& core, const GitConfig& config);

}  // namespace zelt::git_sync
