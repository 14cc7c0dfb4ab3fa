#include "sync/import/member_refusals.h"

#include <fmt/format.h>

#include "core/utf8_text.h"
#include "sync/tables/timestamps.h"

namespace zelt::sync {

namespace {

bool is_active_owner(const MemberStanding& standing) {
  return standing.role == "owner" && standing.status == "active";
}

}  // namespace

std::string shown_member_name(const MemberFile& file) {
  auto name = trim_white_space(file.display_name);
  return name.empty() ? std::string("a member") : std::string(name);
}

bool dated_ahead(const MemberFile& file, SystemTime now) {
  const auto latest = unix_millis(now) + std::chrono::milliseconds(kMemberClockLeeway).count();
  const auto ahead = [&](std::string_view stamp) { return parse_timestamp_millis(stamp).value_or(0) > latest; };
  return ahead(file.updated_at) || ahead(file.joined_at) || (file.left_at && ahead(*file.left_at));
}

std::optional<std::string> member_file_refusal(std::string_view path, const MemberFile& file,
                                               const std::optional<MemberStanding>& here, const MemberTrust& trust,
                                               bool own_leave) {
  const bool makes_owner = is_active_owner({file.role, file.status}) && !(here && is_active_owner(*here));
  if (makes_owner && trust.owner_here) {
    return fmt::format("Member file {} would make {} an owner, which only an owner on this computer can do; it was "
                       "not taken",
                       path, shown_member_name(file));
  }
  const bool ends_membership = here && here->status == "active" &&
                               (file.status == "removed" || (here->role == "owner" && file.role != "owner"));
  if (trust.own_person && ends_membership && !own_leave) {
    return fmt::format("Member file {} would remove {} or end their ownership on their own computer; it was not "
                       "taken",
                       path, shown_member_name(file));
  }
  return std::nullopt;
}

}  // namespace zelt::sync
