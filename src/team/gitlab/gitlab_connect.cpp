/*
 * Connects a space to a private GitLab project, from checking the stored sign-in to running the
 * first sync. The token is checked first, because the project plan uses what the check returns.
 * The plan then leads to an existing private project or a new one, and the resulting clone address
 * goes into the configuration. That configuration is saved before the first sync starts, and the
 * same object is handed to the sync.
 */
#include "team/gitlab/gitlab_connect.h"

#include <fmt/format.h>

#include "core/core.h"
#include "core/error.h"
#include "git_sync/commit_author.h"
#include "git_sync/git_config.h"
#include "git_sync/keychain_entries.h"
#include "git_sync/sign_in_keys.h"
#include "git_sync/sync_dirs.h"
#include "sync/space/machine_identity.h"
#include "sync/space/own_space.h"
#include "git_sync/gitlab/gitlab_address.h"
#include "git_sync/gitlab/gitlab_client.h"
#include "git_sync/gitlab/gitlab_errors.h"
#include "team/gitlab/gitlab_project.h"
#include "team/gitlab/gitlab_session.h"
#include "team/gitlab/gitlab_sign_in.h"
#include "git_sync/gitlab/gitlab_token_check.h"
#include "git_sync/host/host_request.h"
#include "git_sync/host/path_segment.h"
#include "git_sync/connect/repository_names.h"

namespace zelt::team {

namespace {

// The server's sign-in; a keychain that cannot be read counts as none.
std::optional<std::string> server_sign_in(Core& core, std::string_view base) {
  // Any failure to read the keychain ends as no sign-in, so the caller has a single case to handle
  // and asks the user to sign in.
  try {
    return core.run_blocking(
        [&] { return git_sync::read_keychain_secret(core, git_sync::format_gitlab_sign_in_key(base)); });
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// For answers whose content is needed to go on: an unreadable body throws here instead of becoming
// null.
Json readable_body(const platform::HttpResponse& response) {
  auto body = git_sync::read_gitlab_body(response.body);
  if (!body) throw AppError::other("GitLab answered unreadably.");
  return *body;
}

std::uint64_t group_id(const GitlabSession& gitlab, const GitlabProjectPlan& plan) {
  // GitLab makes a project in a group by numeric id, so the group's path is looked up first. The
  // path is encoded because a nested group such as "a/b" has to fit into one segment of the route.
  const auto response = gitlab.send("GET", "namespaces/" + git_sync::encode_path_segment(plan.group));
  if (!gitlab_succeeded(response.status))
    throw AppError::other(fmt::format("There is no group {} on {} that you can make projects in.", plan.group,
                                      git_sync::gitlab_short_name(gitlab.base)));
  const Json body = readable_body(response);
  const auto id = git_sync::body_non_negative_integer(git_sync::body_member(body, "id"));
  // A missing id must stop here: without a namespace the project would be made in the token
  // owner's own.
  if (!id) throw AppError::other("GitLab did not give the group's id.");
  return *id;
}

// A failed protection leaves the project usable: only starting over would
// need it, and GitLab's own settings can grant it later.
void protect_main(const GitlabSession& gitlab, std::uint64_t project_id) {
  try {
    // The transport error is caught below, so an unreachable server at this point is logged just
    // like a refusing status and the finished project is still used.
    const auto response =
        gitlab.exchange("POST", fmt::format("projects/{}/protected_branches", project_id), branch_protection_body());
    if (!gitlab_succeeded(response.status))
      gitlab.core.log().warn(git_sync::kTeamGitlabLogTarget, "gitlab: could not protect main for starting over ({})",
                             response.status);
  } catch (const platform::HttpError& e) {
    gitlab.core.log().warn(git_sync::kTeamGitlabLogTarget, "gitlab: could not protect main for starting over: {}", e.what());
  }
}

// The clone address of the space's project, found private or made.
std::string find_or_make_project(const GitlabSession& gitlab, const GitlabProjectPlan& plan) {
  const auto found = gitlab.send("GET", "projects/" + git_sync::encode_path_segment(plan.path));
  // Any status other than success, not just 404, leads on to making the project. If the path is in
  // fact taken, the refusal then comes from the POST.
  if (gitlab_succeeded(found.status)) {
    const Json project = readable_body(found);
    const Json* visibility = git_sync::body_member(project, "visibility");
    // Only the exact text "private" is accepted. "internal", "public" and a missing visibility all
    // end in the sentence below, so a space is never sent to a project that others could read.
    if (visibility && visibility->is_string() && visibility->get_ref<const std::string&>() == "private")
      return gitlab_clone_url(gitlab.base, project);
    throw AppError::other(fmt::format(
        "A project named {} already exists on {} and is not private. Make it private on GitLab, or name another "
        "group.",
        plan.path, git_sync::gitlab_short_name(gitlab.base)));
  }

  // Stays empty when the plan names no group, which leaves the project in the token owner's own
  // namespace.
  std::optional<std::uint64_t> namespace_id;
  if (!plan.group.empty()) namespace_id = group_id(gitlab, plan);
  const auto made = gitlab.send("POST", "projects", project_creation_body(plan, namespace_id));
  // The body is read before the status is tested because a refusal's message is in it too. An
  // unreadable body becomes null and not an error, so the status can still be reported.
  const Json project = git_sync::read_gitlab_body(made.body).value_or(nullptr);
  if (!gitlab_succeeded(made.status))
    throw AppError::other(
        fmt::format("GitLab could not make the project ({}): {}", made.status, gitlab.message_of(project)));
  // The path is checked before anything else is asked of the server.
  std::string clone = gitlab_clone_url(gitlab.base, project);
  // Protection is optional, so a project answer without a usable id skips it. A project that
  // already existed returned above and is not protected again.
  if (const auto id = git_sync::body_non_negative_integer(git_sync::body_member(project, "id"))) protect_main(gitlab, *id);
  return clone;
}

git_sync::GitConfig gitlab_git_config(Core& core, const std::filesystem::path& data_dir, std::string clone) {
  // Reading the identity is blocking work, so it goes to the blocking pool; the commit author
  // below is filled from it.
  const auto machine = core.run_blocking([&] { return sync::load_machine_identity(core, data_dir); });
  git_sync::GitConfig config;
  config.remote = std::move(clone);
  config.transport = "https";
  config.branch = "main";
  config.username = git_sync::credential_user_for_host("gitlab", std::nullopt);
  // The configuration is new and its author fields are blank, so they are filled here from this
  // computer's identity.
  fill_blank_commit_author(config, machine, core.config().hosts.author_mail_domain);
  config.include = {.documents = true, .chats = true, .attachments = true};
  config.auto_sync = true;
  config.connected_at = now_iso(core);
  config.host_kind = "gitlab";
  return config;
}

}  // namespace

git_sync::FirstSyncResult connect_space_to_gitlab(Core& core, const GitlabConnectRequest& request) {
  // The steps run from local to remote: the space, its folder and the server address are settled
  // before the keychain is asked, and the token is checked before any project is looked up or
  // made.
  sync::ensure_own_space(core, request.org_id);
  const auto data_dir = resolve_app_data_dir(core);
  const auto space = git_sync::resolve_space_sync_dir(core, data_dir, request.org_id);
  const std::string base = git_sync::normalize_gitlab_address(request.host, core.config().hosts);

  const auto token = server_sign_in(core, base);
  if (!token) throw AppError::other(fmt::format("Sign in to {} first.", git_sync::gitlab_short_name(base)));
  // A stored token may have expired or been withdrawn since the sign-in, so it is checked before
  // use and the exact problem is reported.
  const auto check = git_sync::check_gitlab_token(core, base, *token, true);
  if (check.kind != git_sync::GitlabTokenCheck::Kind::Valid) throw AppError::other(git_sync::describe_gitlab_token_problem(check, base));

  const auto plan = plan_gitlab_project(request.org_id, space.is_team, request.group.value_or(""), check.text);
  const auto gitlab = GitlabSession::open(core, base, *token);
  const std::string clone = find_or_make_project(gitlab, plan);
  const auto config = gitlab_git_config(core, data_dir, clone);

  // From now on the server's sign-in is the one this space uses.
  try {
    // A token kept for this remote alone is dropped. A failure here is ignored, because it must
    // not stop a connection whose project is ready.
    core.run_blocking([&] { forget_remote_own_token(core, clone); });
  } catch (const std::exception&) {
  }
  // Saved only when every project step has succeeded, so a refusal by GitLab writes no
  // configuration.
  core.run_blocking([&] { git_sync::save_git_config(space.dir, config); });
  return git_sync::connect_and_sync_space(core, request.org_id, config, request.join, true);
}

}  // namespace zelt::team
