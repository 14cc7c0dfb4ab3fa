#pragma once
// The tokens the sync card's commands sign in with: one the user typed, which
// counts only when it is not blank and is then used trimmed everywhere (a
// pasted token often brings a line break along), else the one stored for the
// repository.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// The typed token trimmed; none when it is absent or blank.
std::optional<std::string> typed_token(const std::optional<std::string>& token);

// The stored token of the remote, a due GitHub sign-in renewed first, read on
// the blocking pool; a read that fails counts as none.
std::optional<std::string> fresh_stored_token(Core& core, const std::filesystem::path& data_dir,
                                              std::string_view remote);

}  // namespace zelt::git_sync
