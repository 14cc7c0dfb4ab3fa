#pragma once
// What a sync's report says of the host's member listing of a team space. The
// run only carries it; the team's membership step (src/team/host) fills it.
#include <cstdint>
#include <optional>
#include <string>

#include "core/json.h"

namespace zelt::git_sync {

struct HostMembersReport {
  std::uint64_t listed = 0;  // people stored; 0 when the host refused
  bool stale = false;        // the host refused to list the members
  std::optional<std::string> my_role;
  std::string my_login;
  bool operator==(const HostMembersReport&) const = default;
};

// {"listed", "stale", "my_role", "my_login"} in that order.
Json host_members_report_json(const HostMembersReport& report);

}  // namespace zelt::git_sync
