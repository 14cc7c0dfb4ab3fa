#pragma once
// Entries of the older key scheme, which kept every token under the repository
// address itself: moved to the current keys the first time a repository on the
// GitHub web host looks for its sign-in.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// The prefixes GitHub puts in front of its OAuth access tokens and its
// user-to-server tokens: such a secret came from the device-flow sign-in.
inline constexpr std::string_view kGithubOauthTokenPrefix = "gho_";
inline constexpr std::string_view kGithubUserToServerTokenPrefix = "ghu_";

// Whether an older entry's secret is a device-flow sign-in (JSON, or a token
// with one of GitHub's two prefixes) rather than a token typed for one repository.
bool is_device_flow_secret(std::string_view secret);

// Looks at the older entries of the trimmed remote and then of the personal
// space's repository (its git.json), both only when on the GitHub web host. Each
// one found moves: a device-flow sign-in to `GITHUB_WEB_ADDRESS`, any other
// token to its repository's typed key; the old entry is deleted only once the
// new one is written (a failed write keeps it, unreported). Answers the secret
// of the first one that is the shared sign-in or belongs to this remote's
// repository; none otherwise.
std::optional<std::string> move_older_sign_ins(Core& core, const std::filesystem::path& data_dir,
                                               std::string_view remote);

}  // namespace zelt::git_sync
