/*
 * Reads the invitations waiting for the signed-in account, keeps those to team-space repositories
 * and accepts one on request. Listing and accepting share one fetch, which turns GitHub's answer
 * into filtered entries. Accepting fetches again and looks for the id there before it sends
 * anything, so the filter also decides what may be accepted.
 */
#include "team/github/my_invitations.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/core.h"
#include "core/error.h"
#include "git_sync/hosts.h"
#include "git_sync/github/github_bodies.h"
#include "git_sync/github/github_requests.h"
#include "git_sync/github/github_token.h"
#include "git_sync/host/host_request.h"
#include "git_sync/host/host_target.h"
#include "git_sync/connect/repository_names.h"

namespace zelt::team {

namespace {

// One request is made, so at most 100 entries are seen, counted before the filter drops any.
constexpr std::string_view kListPath = "/user/repository_invitations?per_page=100";
// Shared by the two ways to find an invitation gone: its id is not in the fresh list, or GitHub
// answers 404 to the acceptance.
const char* const kNoLongerOpen = "This invitation is no longer open: it was cancelled, or accepted already.";

std::vector<MyInvitation> fetch_my_invitations(Core& core, std::string_view token) {
  auto response = git_sync::send_github_request(core, git_sync::github_api_request(core, "GET", kListPath, token));
  // Tested before the general case, so that a refused token leads to the sign-in error and not to
  // a bare status number.
  if (response.status == 401) throw git_sync::github_sign_in_refused_error();
  if (response.status != 200)
    throw AppError::other(fmt::format("GitHub did not list your invitations ({}).", response.status));
  return collect_my_invitations(git_sync::read_github_list(response.body), core.config().hosts);
}

}  // namespace

Json MyInvitation::to_json() const {
  return Json{{"id", id}, {"repository", repository}, {"remote", remote}, {"inviter", inviter}};
}

std::optional<MyInvitation> read_my_invitation(const Json& element, const HostsConfig& hosts) {
  if (git_sync::is_expired_invitation(element)) return std::nullopt;
  const Json* repository = git_sync::body_member(element, "repository");
  auto full_name = repository ? git_sync::github_text(*repository, "full_name") : std::nullopt;
  if (!full_name) return std::nullopt;
  const std::string web_address = git_sync::github_web_address(hosts);
  // The full name is put behind the web address and read back by the function that also reads
  // saved remotes, so both follow one rule for what counts as "owner/repo".
  auto named = git_sync::github_owner_and_repo(web_address + *full_name, hosts);
  // The prefix is tested on the repository part alone: "ann/zelt-team-x" passes, while
  // "zelt-team-x/notes" does not.
  if (!named || !named->second.starts_with(git_sync::kTeamRepositoryPrefix)) return std::nullopt;
  auto id = git_sync::github_id(element, "id");
  if (!id) return std::nullopt;
  const Json* inviter = git_sync::body_member(element, "inviter");
  // A missing inviter or login becomes an empty text, since neither is needed to accept. The id
  // and the full name are required and have already ended the function if absent.
  return MyInvitation{*id, *full_name, web_address + *full_name + ".git",
                      (inviter ? git_sync::github_text(*inviter, "login") : std::nullopt).value_or("")};
}

std::vector<MyInvitation> collect_my_invitations(const Json& list, const HostsConfig& hosts) {
  std::vector<MyInvitation> out;
  for (const Json& element : list)
    if (auto invitation = read_my_invitation(element, hosts)) out.push_back(std::move(*invitation));
  return out;
}

std::vector<MyInvitation> list_my_invitations(Core& core) {
  const auto data_dir = resolve_app_data_dir(core);
  auto token = git_sync::read_github_token(core, data_dir);
  // No sign-in is a normal state for a list and gives an empty one, whereas accepting without a
  // sign-in is an error.
  if (!token) return {};
  return fetch_my_invitations(core, *token);
}

void accept_my_invitation(Core& core, std::uint64_t id) {
  const auto data_dir = resolve_app_data_dir(core);
  auto token = git_sync::read_github_token(core, data_dir);
  if (!token) throw AppError::other("Sign in with GitHub first.");
  // Fetched anew on each call, because an invitation shown earlier may have been cancelled or have
  // expired since.
  const auto open = fetch_my_invitations(core, *token);
  // Only an invitation to a team space that is open now is accepted: an id
  // from anywhere else never reaches GitHub's acceptance.
  if (std::none_of(open.begin(), open.end(), [&](const MyInvitation& i) { return i.id == id; }))
    throw AppError::other(kNoLongerOpen);

  auto response = git_sync::send_github_request(
      core, git_sync::github_api_request(core, "PATCH", fmt::format("/user/repository_invitations/{}", id), *token));
  switch (response.status) {
    case 204:
    // 304 reports that nothing changed, and it is treated as done just like 204.
    case 304:
      return;
    case 401:
      throw git_sync::github_sign_in_refused_error();
    case 404:
      throw AppError::other(kNoLongerOpen);
    default:
      throw AppError::other(fmt::format("GitHub did not accept the invitation ({}).", response.status));
  }
}

}  // namespace zelt::team
