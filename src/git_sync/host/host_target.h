#pragma once
// Where a team space's people are managed: a project on a GitLab server or a
// repository on GitHub, read from the space's repository address, and how
// messages name the host and the project.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/config.h"

namespace zelt::git_sync {

struct GitlabHostTarget {
  std::string api_base;      // "https://host[:port]" of the server
  std::string project_path;  // "group/subgroup/project", without ".git"
  bool operator==(const GitlabHostTarget&) const = default;
};

struct GithubHostTarget {
  std::string api_base;  // the hosts setting's GitHub API address, no final "/"
  std::string owner;
  std::string repo;
  // The GitHub web host the address was read against: messages name it.
  std::string web_host;
  bool operator==(const GithubHostTarget&) const = default;
};

using HostTarget = std::variant<GitlabHostTarget, GithubHostTarget>;

// Host kind "gitlab": the server of the remote and its project path; "github":
// owner and repository on the GitHub web host. None for any other kind or an
// address that does not name a project there.
std::optional<HostTarget> team_host_target(std::string_view remote, std::string_view host_kind,
                                           const HostsConfig& hosts);

// (owner, repository) of an address on the GitHub web host ("https://" and the
// host, or "https://www." and the host; scheme and host in any letter case),
// in their own case: one trailing ".git" and any trailing "/" dropped, exactly
// two segments of ASCII letters, digits, "-", "." and "_", neither "." nor "..".
std::optional<std::pair<std::string, std::string>> github_owner_and_repo(std::string_view address,
                                                                         const HostsConfig& hosts);

// GitLab: the server base without its scheme ("gitlab.example.com:8443");
// GitHub: the GitHub web host.
std::string host_display_name(const HostTarget& target);
// GitHub: "owner/repo"; GitLab: the project path.
std::string host_project_label(const HostTarget& target);

}  // namespace zelt::git_sync
