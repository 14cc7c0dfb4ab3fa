#pragma once
// Asking the repository's host whether the repository is private, before a
// space's data is sent there. The question never fails: a host that gives no
// usable answer leaves the verdict unknown, with a sentence that says so.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

// The whole exchange, connection included.
inline constexpr std::chrono::milliseconds kVisibilityTimeLimit{8'000};

struct VisibilityAnswer {
  enum class Verdict { Private, Public, Unknown };
  Verdict verdict = Verdict::Unknown;
  std::string sentence;
  bool operator==(const VisibilityAnswer&) const = default;
};

// GitHub (the GitHub web host of the hosts setting): GET "{api}/repos/{path}"
// with "Authorization: Bearer" when there is a token, its "private" member
// read. Any other host, asked as a GitLab server: GET
// "https://{host}/api/v4/projects/{path with %2F}" with "PRIVATE-TOKEN", its
// "visibility" read, and no redirect followed. The token is sent trimmed; a
// blank one counts as none.
VisibilityAnswer check_repository_visibility(Core& core, std::string_view remote,
                                             const std::optional<std::string>& token);

}  // namespace zelt::git_sync
