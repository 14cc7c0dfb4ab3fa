/*
 * Builds, classifies and words the failures of requests to a host. The factories copy the host's
 * display name, and for NoAccess the project label, into the failure, so both descriptions work
 * later without the target. A status becomes a failure in host_failure_from_status, while a
 * request without an answer goes straight to the unreachable factory.
 */
#include "git_sync/host/host_failure.h"

#include <fmt/format.h>

#include "core/json.h"

namespace zelt::git_sync {

namespace {

// A field's text as a quoted JSON string, so that quotes and line breaks in a
// server's words cannot bend the log line.
std::string quoted(const std::string& text) { return dump_compact(Json(text)); }

}  // namespace

HostCheckFailure HostCheckFailure::no_access(const HostTarget& target) {
  // The values follow the order of the struct's fields: kind, host, project, why, status. Since
  // project and why are both texts, swapping them would still compile.
  return HostCheckFailure{Kind::NoAccess, host_display_name(target), host_project_label(target), {}, 0};
}

HostCheckFailure HostCheckFailure::signed_out(const HostTarget& target) {
  return HostCheckFailure{Kind::SignedOut, host_display_name(target), {}, {}, 0};
}

HostCheckFailure HostCheckFailure::unreachable(const HostTarget& target, std::string why) {
  return HostCheckFailure{Kind::Unreachable, host_display_name(target), {}, std::move(why), 0};
}

HostCheckFailure HostCheckFailure::other(const HostTarget& target, long status) {
  // The field has 16 bits, which holds every three-digit HTTP status; a larger number would be cut
  // to its low 16 bits.
  return HostCheckFailure{Kind::Other, host_display_name(target), {}, {}, static_cast<std::uint16_t>(status)};
}

std::optional<HostCheckFailure> host_failure_from_status(const HostTarget& target, long status) {
  if (status >= 200 && status <= 299) return std::nullopt;
  if (status == 401) return HostCheckFailure::signed_out(target);
  // Hosts commonly answer 404 for a private project that the account may not see, so it is read
  // like a 403. A caller for whom 404 is a real answer must test for it before calling this.
  if (status == 403 || status == 404) return HostCheckFailure::no_access(target);
  return HostCheckFailure::other(target, status);
}

std::string describe_host_failure(const HostCheckFailure& failure) {
  switch (failure.kind) {
    // Fills in only the fields that the factory for the kind sets; the others are empty or zero.
    case HostCheckFailure::Kind::NoAccess:
      return fmt::format(
          "Could not open {} on {} (no access). Ask your administrator for access to this project, then try again.",
          failure.project, failure.host);
    case HostCheckFailure::Kind::SignedOut:
      return fmt::format("Needs your sign-in: {} no longer accepts the stored one.", failure.host);
    case HostCheckFailure::Kind::Unreachable: return fmt::format("Could not reach {}: {}", failure.host, failure.why);
    case HostCheckFailure::Kind::Other: return fmt::format("{} answered {}.", failure.host, failure.status);
  }
  return {};
}

std::string host_failure_diagnostic(const HostCheckFailure& failure) {
  switch (failure.kind) {
    case HostCheckFailure::Kind::NoAccess:
      // Doubled braces are how fmt writes a single literal brace. The texts go through quoted, so
      // a double quote inside a name is written as \" and does not end the field early.
      return fmt::format("NoAccess {{ host: {}, project: {} }}", quoted(failure.host), quoted(failure.project));
    case HostCheckFailure::Kind::SignedOut: return fmt::format("SignedOut {{ host: {} }}", quoted(failure.host));
    case HostCheckFailure::Kind::Unreachable:
      return fmt::format("Unreachable {{ host: {}, why: {} }}", quoted(failure.host), quoted(failure.why));
    case HostCheckFailure::Kind::Other:
      return fmt::format("Other {{ host: {}, status: {} }}", quoted(failure.host), failure.status);
  }
  return {};
}

}  // namespace zelt::git_sync
