#pragma once
// Why a request to a team's host failed, in four kinds, each with the one
// sentence the user sees and a diagnostic form for log lines. Neither ever
// holds a token.
#include <cstdint>
#include <optional>
#include <string>

#include "git_sync/host/host_target.h"

namespace zelt::git_sync {

struct HostCheckFailure {
  enum class Kind {
    NoAccess,     // 403 or 404: `host`, `project`
    SignedOut,    // 401: `host`
    Unreachable,  // no answer: `host`, `why` (the client's words)
    Other,        // any other answer that could not be used: `host`, `status`
  };
  Kind kind = Kind::Other;
  std::string host;
  std::string project;
  std::string why;
  std::uint16_t status = 0;

  static HostCheckFailure no_access(const HostTarget& target);
  static HostCheckFailure signed_out(const HostTarget& target);
  static HostCheckFailure unreachable(const HostTarget& target, std::string why);
  static HostCheckFailure other(const HostTarget& target, long status);

  bool operator==(const HostCheckFailure&) const = default;
};

// None for 200 to 299; 401 SignedOut; 403 and 404 NoAccess; else Other.
std::optional<HostCheckFailure> host_failure_from_status(const HostTarget& target, long status);

// The sentence for the user.
std::string describe_host_failure(const HostCheckFailure& failure);

// For log lines: the kind's name and its fields by name, as in
// `NoAccess { host: "gitlab.example.com", project: "team/notes" }`.
std::string host_failure_diagnostic(const HostCheckFailure& failure);

}  // namespace zelt::git_sync
