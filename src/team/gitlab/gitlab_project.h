#pragma once
// The GitLab project a space syncs through: its name, namespace and path, the
// bodies that make it and protect its branch "main", and the clone address
// read from GitLab's answer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace zelt::team {

struct GitlabProjectPlan {
  std::string name;         // also the project's path segment
  std::string group;        // the trimmed group; empty: the token owner's own namespace
  std::string namespace_path;  // the group, else the token owner's user name
  std::string path;         // namespace "/" name
  std::string description;
};

// "zelt-team-…" for a team space, "zelt-sync" for the personal one, in the
// group typed (white space, then "/", trimmed at both ends) or else under the
// token owner's name.
GitlabProjectPlan plan_gitlab_project(std::string_view space_id, bool is_team, std::string_view group,
                                      std::string_view username);

// {name, path, visibility "private", description, initialize_with_readme
// false[, namespace_id]} in this order; the namespace only for a group.
Json project_creation_body(const GitlabProjectPlan& plan, const std::optional<std::uint64_t>& namespace_id);

// {name "main", push_access_level 40, merge_access_level 40, allow_force_push
// true}: Maintainers may force-push, so that starting over can replace main.
Json branch_protection_body();

// "{base}/{path_with_namespace}.git". The token follows the remote's host, so
// the path must keep the address on the server: "/"-separated segments of
// ASCII letters, digits, "-", "." and "_" (none empty, "." or "..", no ".."
// anywhere), and the address must lie on `base`. AppError Other "GitLab did not
// give the project's path." otherwise.
std::string gitlab_clone_url(std::string_view base, const Json& project);

}  // namespace zelt::team
