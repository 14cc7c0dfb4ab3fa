#include "sync/import/member_refusals.h"

#include <fmt/format.h>

#include "core/utf8_text.h"
#include "sync/tables/timestamps.h"

namespace zelt::sync {

namespace {

bool is_active_owner(const MemberStanding& standing) {
  return standing.role == "owner" && standing.status == "active";
}

bool same_instant(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return parse_timestamp_millis(*a).value_or(0) == parse_timestamp_millis(*b).value_or(0);
}

// What a file may not do to one of this computer's own people: only this
// computer records their joins and leaves, and it never takes their ownership
// away on a file's word.
bool changes_own_membership(const MemberFile& file, const std::optional<MemberStanding>& here) {
  if (!here) return file.status != "active" || file.left_at.has_value();
  const bool ends_ownership = here->role == "owner" && file.role != "owner";
  return ends_ownership || file.status != here->status || !same_instant(file.left_at, here->left_at);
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
                                               const std::optional<MemberStanding>& here, const MemberTrust& trust) {
  const bool makes_owner =
      is_active_owner({file.role, file.status, {}}) && !(here && is_active_owner(*here));
  if (makes_owner && trust.owner_here) {
    return fmt::format("Member file {} would make {} an owner, which only an owner on this computer can do; it was "
                       "not taken",
                       path, shown_member_name(file));
  }
  if (trust.own_person && changes_own_membership(file, here)) {
    return fmt::format("Member file {} would change {}'s role or status on their own computer; it was not taken",
                       path, shown_member_name(file));
  }
  return std::nullopt;
}

}  // namespace zelt::sync
