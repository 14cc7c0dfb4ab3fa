#pragma once
// Which role the signed-in account has in a team's project, as the host says:
// who the token belongs to, whether the project opens, and the account's own
// membership. Blocking: three requests in a row on the caller's thread.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "git_sync/sync_http_client.h"
#include "git_sync/host/host_failure.h"
#include "git_sync/host/host_roles.h"
#include "git_sync/host/host_target.h"

namespace zelt {
class Core;
}

namespace zelt::git_sync {

struct HostAccess {
  std::string login;  // on GitLab possibly empty
  std::optional<HostRole> role;  // none: the host does not list the account
  bool operator==(const HostAccess&) const = default;
};

using HostAccessResult = std::variant<HostAccess, HostCheckFailure>;

// With a client of its own (build_http_client); a client that cannot be made
// is Unreachable with its sentence.
HostAccessResult check_my_host_access(Core& core, const HostTarget& target, std::string_view token);
// The same on a given client.
HostAccessResult check_my_host_access(const git_sync::SyncHttpClient& client, const HostTarget& target,
                                      std::string_view token);

}  // namespace zelt::git_sync
