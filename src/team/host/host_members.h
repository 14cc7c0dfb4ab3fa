#pragma once
// A team project's whole member list as its host gives it, page by page, with
// the signed-in account's own login and role. Blocking: at most 13 requests in
// a row on the caller's thread.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "git_sync/host/host_access.h"
#include "git_sync/host/host_failure.h"
#include "git_sync/host/host_roles.h"
#include "git_sync/host/host_target.h"

namespace zelt {
class Core;
}

namespace zelt::team {

inline constexpr int kHostPageSize = 100;
inline constexpr int kHostMaxPages = 10;

struct HostMember {
  std::string login;  // never empty
  std::string name;   // never empty: the login when the host gives no name
  git_sync::HostRole role = git_sync::HostRole::Member;
  bool operator==(const HostMember&) const = default;
};

struct HostMemberListing {
  std::string my_login;
  std::optional<git_sync::HostRole> my_role;
  // Sorted by login in byte order, no login twice; or the failure that ended
  // the listing (the people of earlier pages are not kept).
  std::variant<std::vector<HostMember>, git_sync::HostCheckFailure> members;
  bool operator==(const HostMemberListing&) const = default;
};

// The access check first: its failure is the whole answer, as its sentence
// (describe_host_failure). Then up to 10 pages of 100: GitLab goes on while
// the host announces a next page, GitHub while a page held exactly 100
// entries. An entry without a login or a known role is left out.
std::variant<HostMemberListing, std::string> list_host_members(Core& core, const git_sync::HostTarget& target,
                                                               std::string_view token);

}  // namespace zelt::team
