/*
 * Works out the plan of a project, the JSON bodies of two requests and the clone address, without
 * sending anything itself. The plan comes first, since the creation body takes its name and
 * description from it. The clone address is not built from the plan but from the path in GitLab's
 * answer, which has to pass a character check and a host check before it is used. No state is kept
 * between the calls.
 */
#include "team/gitlab/gitlab_project.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/remotes.h"
#include "git_sync/host/host_request.h"
#include "git_sync/connect/repository_names.h"

namespace zelt::team {

namespace {

std::string_view trim_slashes(std::string_view text) {
  while (!text.empty() && text.front() == '/') text.remove_prefix(1);
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return text;
}

bool is_path_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

// GitLab's own path alphabet, segment by segment.
bool is_project_path(std::string_view path) {
  // Two dots in a row are refused even inside a longer segment, so "a..b" fails here although each
  // of its characters is allowed.
  if (path.empty() || path.find("..") != std::string_view::npos) return false;
  std::size_t start = 0;
  for (;;) {
    // std::min turns npos into the path's length, so the last segment needs no special case. "a/b"
    // gives "a" (0 to 1), then "b" (2 to 3), where the end equals the size. "a/" gives "a" and
    // then an empty segment, which is refused.
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    for (char c : segment)
      if (!is_path_character(c)) return false;
    if (end == path.size()) return true;
    start = end + 1;
  }
}

}  // namespace

GitlabProjectPlan plan_gitlab_project(std::string_view space_id, bool is_team, std::string_view group,
                                      std::string_view username) {
  GitlabProjectPlan plan;
  plan.name = is_team ? git_sync::team_repository_name(space_id) : "zelt-sync";
  // Only the ends are trimmed: " /team/sub/ " becomes "team/sub", so the slashes between nested
  // groups stay.
  plan.group = std::string(trim_slashes(trim_white_space(group)));
  plan.namespace_path = plan.group.empty() ? std::string(username) : plan.group;
  plan.path = plan.namespace_path + "/" + plan.name;
  plan.description = is_team ? "Zelt team space: confidential engineering knowledge. Keep private; add only the "
                               "team's members."
                             : "Zelt sync: confidential engineering knowledge. Keep private.";
  return plan;
}

Json project_creation_body(const GitlabProjectPlan& plan, const std::optional<std::uint64_t>& namespace_id) {
  Json body = Json::object();
  body["name"] = plan.name;
  body["path"] = plan.name;
  body["visibility"] = "private";
  body["description"] = plan.description;
  body["initialize_with_readme"] = false;
  // Without this member GitLab creates the project in the token owner's own namespace.
  if (namespace_id) body["namespace_id"] = *namespace_id;
  return body;
}

Json branch_protection_body() {
  Json body = Json::object();
  body["name"] = "main";
  body["push_access_level"] = 40;
  body["merge_access_level"] = 40;
  body["allow_force_push"] = true;
  return body;
}

std::string gitlab_clone_url(std::string_view base, const Json& project) {
  // A missing or non-string member becomes an empty path, which is_project_path refuses, so it
  // ends in the same error as a malformed one.
  const Json* given = git_sync::body_member(project, "path_with_namespace");
  const std::string_view path = given && given->is_string() ? trim_slashes(given->get_ref<const std::string&>())
                                                            : std::string_view();
  if (is_project_path(path)) {
    std::string url = fmt::format("{}/{}.git", base, path);
    // The finished address is read back the way any remote is, and must give exactly the base it
    // was built from.
    if (git_sync::derive_gitlab_base_url(url) == base) return url;
  }
  throw AppError::other("GitLab did not give the project's path.");
}

}  // namespace zelt::team
