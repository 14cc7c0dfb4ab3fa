/*
 * Finds the account's role by asking the host three things in order: who the token belongs to,
 * whether the project opens, and what membership the account has there. Each answer goes through
 * step, and the first failure ends the check and becomes its result. The first answer also
 * supplies the id or login that the third address is built from, so the order cannot change. A
 * membership lookup answered with 404 is a result without a role, not a failure.
 */
#include "git_sync/host/host_access.h"

#include <fmt/format.h>

#include "core/error.h"
#include "git_sync/host/host_request.h"
#include "git_sync/host/path_segment.h"

namespace zelt::git_sync {

namespace {

// The page of a step, or the failure that ends the check. A 404 is let
// through when the step reads it as "not a member".
std::variant<HostPage, HostCheckFailure> step(const git_sync::SyncHttpClient& client, const HostTarget& target,
                                              const std::string& url, std::string_view token,
                                              bool not_found_is_answer = false) {
  auto got = host_get(client, target, url, token);
  if (auto* page = std::get_if<HostPage>(&got)) {
    // Has to come before host_failure_from_status, which would turn the 404 into NoAccess.
    if (not_found_is_answer && page->status == 404) return got;
    if (auto failure = host_failure_from_status(target, page->status)) return *failure;
  }
  return got;
}

HostAccessResult gitlab_access(const git_sync::SyncHttpClient& client, const GitlabHostTarget& gitlab,
                               const HostTarget& target, std::string_view token) {
  auto user = step(client, target, gitlab.api_base + "/api/v4/user", token);
  if (auto* failure = std::get_if<HostCheckFailure>(&user)) return *failure;
  // A reference into `user`, which must stay alive and unchanged while `me` is in use.
  const HostPage& me = std::get<HostPage>(user);
  const std::string login = body_text(me.body, "username");
  const auto user_id = body_non_negative_integer(body_member(me.body, "id"));
  // The membership address needs the id, so an answer without a usable one ends the check as
  // Other, even though its status was a success. The login is only reported, so it may be empty.
  if (!user_id) return HostCheckFailure::other(target, me.status);

  // GitLab takes the whole project path as a single segment, so the slashes between group and
  // project must be encoded.
  const std::string project = gitlab.api_base + "/api/v4/projects/" + encode_path_segment(gitlab.project_path);
  // The page itself is not used. Opening the project first is what gives the next 404 its meaning:
  // a project that is hidden or gone has already ended the check as NoAccess, so what is left is
  // an account that is not a member.
  auto opened = step(client, target, project, token);
  if (auto* failure = std::get_if<HostCheckFailure>(&opened)) return *failure;

  auto membership = step(client, target, fmt::format("{}/members/all/{}", project, *user_id), token, true);
  if (auto* failure = std::get_if<HostCheckFailure>(&membership)) return *failure;
  const HostPage& member = std::get<HostPage>(membership);
  if (member.status == 404) return HostAccess{login, std::nullopt};
  // When the answer lacks "access_level", body_member hands a null pointer to the role function.
  return HostAccess{login, gitlab_role_from_access_level(body_member(member.body, "access_level"))};
}

HostAccessResult github_access(const git_sync::SyncHttpClient& client, const GithubHostTarget& github,
                               const HostTarget& target, std::string_view token) {
  auto user = step(client, target, github.api_base + "/user", token);
  if (auto* failure = std::get_if<HostCheckFailure>(&user)) return *failure;
  const HostPage& me = std::get<HostPage>(user);
  const std::string login = body_text(me.body, "login");
  // Unlike on GitLab, the login is part of the membership address here, so the check cannot go on
  // without it.
  if (login.empty()) return HostCheckFailure::other(target, me.status);

  const std::string repository = fmt::format("{}/repos/{}/{}", github.api_base, github.owner, github.repo);
  // Serves the same purpose as on GitLab: a 404 for the repository is NoAccess, a later one for
  // the permission is no role.
  auto opened = step(client, target, repository, token);
  if (auto* failure = std::get_if<HostCheckFailure>(&opened)) return *failure;

  // The login comes from the host's answer: encoded, it can only ever name one
  // collaborator, whatever it holds.
  auto permission = step(client, target,
                         fmt::format("{}/collaborators/{}/permission", repository, encode_path_segment(login)), token,
                         true);
  if (auto* failure = std::get_if<HostCheckFailure>(&permission)) return *failure;
  const HostPage& answer = std::get<HostPage>(permission);
  if (answer.status == 404) return HostAccess{login, std::nullopt};
  const Json* role_name = body_member(answer.body, "role_name");
  // A missing or non-text "role_name" is reported like an unlisted account, with the login but no
  // role.
  if (!role_name || !role_name->is_string()) return HostAccess{login, std::nullopt};
  return HostAccess{login, github_role_from_name(role_name->get<std::string>())};
}

}  // namespace

HostAccessResult check_my_host_access(const git_sync::SyncHttpClient& client, const HostTarget& target,
                                      std::string_view token) {
  if (const auto* gitlab = std::get_if<GitlabHostTarget>(&target)) return gitlab_access(client, *gitlab, target, token);
  // std::get throws std::bad_variant_access for a target of another type, so a new kind of host
  // needs its own branch above.
  return github_access(client, std::get<GithubHostTarget>(target), target, token);
}

HostAccessResult check_my_host_access(Core& core, const HostTarget& target, std::string_view token) {
  std::optional<git_sync::SyncHttpClient> client;
  try {
    client.emplace(git_sync::build_http_client(core));
  } catch (const AppError& e) {
    // Only a failure to build the client is caught here; a request that gets no answer is already
    // turned into a failure by host_get.
    return HostCheckFailure::unreachable(target, e.display());
  }
  return check_my_host_access(*client, target, token);
}

}  // namespace zelt::git_sync
