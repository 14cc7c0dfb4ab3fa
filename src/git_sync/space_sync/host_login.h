#pragma once
// After git refused a sync's sign-in: asking the host itself whether the
// stored token still names an account, to tell a dead sign-in from a
// repository that refuses a living one (single sign-on, lost access).
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::git_sync {

enum class HostLoginCheck {
  Confirmed,  // the host names the token's account
  Rejected,   // 401, or the remote's host is none that can be asked
  Unclear,    // anything else: no answer, another status, an unreadable body
};

// GET "/user" on the GitHub API for a remote on the GitHub web host, or
// "https://{host}/api/v4/user" for a GitLab host (the kind "gitlab" or the
// public GitLab server), with the token as a Bearer header, 10 s for the whole
// request. Never fails; blocks the calling worker thread.
HostLoginCheck lookup_host_login(Core& core, std::string_view remote, std::string_view host_kind,
                                 std::string_view token);

}  // namespace zelt::git_sync
