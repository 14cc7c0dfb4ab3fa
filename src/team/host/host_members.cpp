/*
 * Lists the people of a project on GitLab or GitHub in one common form, sorted by login and
 * without duplicates. The signed-in account's own access is checked first, and a failure there
 * ends the call with a sentence. After that a listing is returned in any case short of an
 * exception: its members field holds either the people or the failure that stopped the reading,
 * next to the account's own login and role.
 */
#include "team/host/host_members.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/sync_http_client.h"
#include "git_sync/host/host_request.h"
#include "git_sync/host/path_segment.h"

namespace zelt::team {

namespace {

// GitLab takes the whole project path as one encoded segment, so "group/app" is sent as
// "group%2Fapp", whereas GitHub takes owner and repository as two. GitLab's "members/all" also
// includes members inherited from parent groups.
std::string page_url(const git_sync::HostTarget& target, int page) {
  if (const auto* gitlab = std::get_if<git_sync::GitlabHostTarget>(&target))
    return fmt::format("{}/api/v4/projects/{}/members/all?per_page={}&page={}", gitlab->api_base,
                       git_sync::encode_path_segment(gitlab->project_path), kHostPageSize, page);
  const auto& github = std::get<git_sync::GithubHostTarget>(target);
  return fmt::format("{}/repos/{}/{}/collaborators?per_page={}&page={}", github.api_base, github.owner, github.repo,
                     kHostPageSize, page);
}

std::optional<HostMember> member_of(const git_sync::HostTarget& target, const Json& element) {
  const bool gitlab = std::holds_alternative<git_sync::GitlabHostTarget>(target);
  std::string login = git_sync::body_text(element, gitlab ? "username" : "login");
  const std::optional<git_sync::HostRole> role =
      gitlab ? git_sync::gitlab_role_from_access_level(git_sync::body_member(element, "access_level"))
             : git_sync::github_role_from_name(git_sync::body_text(element, "role_name"));
  // An entry without a login or with a role that cannot be read is left out, and the rest of the
  // page still counts.
  if (login.empty() || !role) return std::nullopt;
  std::string name = git_sync::body_text(element, "name");
  // A missing or blank name falls back to the login, so a member always has something to show.
  // This must come before the login is moved out below.
  if (trim_white_space(name).empty()) name = login;
  return HostMember{std::move(login), std::move(name), *role};
}

std::variant<std::vector<HostMember>, git_sync::HostCheckFailure> read_pages(const git_sync::SyncHttpClient& client,
                                                                   const git_sync::HostTarget& target, std::string_view token) {
  std::vector<HostMember> people;
  for (int page = 1;; ++page) {
    auto got = git_sync::host_get(client, target, page_url(target, page), token);
    // A failure on a later page drops the people already read, so a partial list is not passed off
    // as a complete one.
    if (auto* failure = std::get_if<git_sync::HostCheckFailure>(&got)) return *failure;
    const git_sync::HostPage& answer = std::get<git_sync::HostPage>(got);
    if (auto failure = git_sync::host_failure_from_status(target, answer.status)) return *failure;
    std::size_t entries = 0;
    // An answer that is not an array adds nobody and counts as 0 entries, which ends the reading
    // on GitHub.
    if (answer.body.is_array()) {
      entries = answer.body.size();
      for (const Json& element : answer.body)
        if (auto member = member_of(target, element)) people.push_back(std::move(*member));
    }
    // Reaching the page limit is not a failure: the people read so far are returned.
    if (page >= kHostMaxPages) break;
    // GitLab names the next page itself. For GitHub a full page means there may be more, so a list
    // that exactly fills its last page costs one further request. The count is of the entries
    // received, not those accepted, or a single skipped entry would end the reading early.
    const bool more = std::holds_alternative<git_sync::GitlabHostTarget>(target)
                          ? answer.next_page.has_value()
                          : entries == static_cast<std::size_t>(kHostPageSize);
    if (!more) break;
  }
  // Unique removes only neighbours, so sorting comes first. The sort is stable, so of several
  // entries with one login the first received stays: b, a, b becomes a, b, b and then a, b. Logins
  // that differ in case count as different.
  std::stable_sort(people.begin(), people.end(),
                   [](const HostMember& a, const HostMember& b) { return a.login < b.login; });
  people.erase(std::unique(people.begin(), people.end(),
                           [](const HostMember& a, const HostMember& b) { return a.login == b.login; }),
               people.end());
  return people;
}

}  // namespace

std::variant<HostMemberListing, std::string> list_host_members(Core& core, const git_sync::HostTarget& target,
                                                               std::string_view token) {
  auto access = git_sync::check_my_host_access(core, target, token);
  if (auto* failure = std::get_if<git_sync::HostCheckFailure>(&access)) return git_sync::describe_host_failure(*failure);
  git_sync::HostAccess& me = std::get<git_sync::HostAccess>(access);
  // The member list starts empty and is replaced below by the pages or by a failure.
  HostMemberListing listing{std::move(me.login), me.role, std::vector<HostMember>{}};
  std::optional<git_sync::SyncHttpClient> client;
  try {
    client.emplace(git_sync::build_http_client(core));
  } catch (const AppError& e) {
    // The account's own access is already known here, so a client that cannot be built is reported
    // as a failed member list, not as a failure of the whole call.
    listing.members = git_sync::HostCheckFailure::unreachable(target, e.display());
    return listing;
  }
  listing.members = read_pages(*client, target, token);
  return listing;
}

}  // namespace zelt::team
