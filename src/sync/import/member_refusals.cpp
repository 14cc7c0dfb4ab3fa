#include "sync/import/member_refusals.h"

#include <fmt/format.h>

#include "core/utf8_text.h"
#include "sync/export/export_finish.h"
#include "sync/tables/timestamps.h"

namespace zelt::sync {

namespace {

bool is_active_owner(std::string_view role, std::string_view status) { return role == "owner" && status == "active"; }

bool same_instant(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (!a || !b) return a.has_value() == b.has_value();
  return millis_or_epoch(*a) == millis_or_epoch(*b);
}

std::string name_or_a_member(std::string_view display_name) {
  auto name = trim_white_space(display_name);
  return name.empty() ? std::string("a member") : std::string(name);
}

// What a file may not do to one of this computer's own people: only this
// computer records their joins and leaves, and it never takes their ownership
// away on a file's word.
bool changes_own_membership(const MemberFile& file, const std::optional<MemberStanding>& here) {
  if (!here) return file.status != "active" || file.left_at.has_value();
  const bool ends_ownership = here->role == "owner" && file.role != "owner";
  return ends_ownership || file.status != here->status || !same_instant(file.left_at, here->left_at);
}

// Back after a leave of their own (a removal by an owner leaves no left_at):
// active again, joined after that leave.
bool returns_after_leave(const MemberFile& file, const MemberStanding& here) {
  return here.status == "removed" && here.left_at && file.status == "active" && !file.left_at &&
         millis_or_epoch(file.joined_at) > millis_or_epoch(*here.left_at);
}

// The change to another member's row that only an owner on this computer
// makes, as the words after "would"; none when the file brings only what the
// member does on their own computer. Their name is the one this computer knows.
std::optional<std::string> owners_change(const MemberFile& file, const MemberStanding& here, SystemTime now) {
  if (records_leave(file, here, now) || returns_after_leave(file, here)) return std::nullopt;
  const auto name = name_or_a_member(here.display_name);
  if (file.status != here.status)
    return file.status == "removed" ? fmt::format("remove {}", name) : fmt::format("bring {} back", name);
  if (file.role != here.role) return fmt::format("make {} {}", name, file.role == "owner" ? "an owner" : "a member");
  if (file.display_name != here.display_name)
    return fmt::format("rename {} to \u201c{}\u201d", name, trim_white_space(file.display_name));
  return std::nullopt;
}

}  // namespace

std::string shown_member_name(const MemberFile& file) { return name_or_a_member(file.display_name); }

bool records_leave(const MemberFile& file, const MemberStanding& here, SystemTime now) {
  return file.left_at && is_fresh_removal(*file.left_at, file.updated_at, now) && file.status == "removed" &&
         here.status == "active" && !(millis_or_epoch(here.joined_at) > millis_or_epoch(*file.left_at));
}

std::optional<std::string> member_file_refusal(std::string_view path, const MemberFile& file,
                                               const std::optional<MemberStanding>& here, const MemberTrust& trust,
                                               SystemTime now) {
  const bool makes_owner =
      is_active_owner(file.role, file.status) && !(here && is_active_owner(here->role, here->status));
  if (makes_owner && trust.owner_here) {
    return fmt::format("Member file {} would make {} an owner, which only an owner on this computer can do; it was "
                       "not taken",
                       path, shown_member_name(file));
  }
  if (trust.own_person) {
    if (changes_own_membership(file, here)) {
      return fmt::format("Member file {} would change {}'s role or status on their own computer; it was not taken",
                         path, shown_member_name(file));
    }
    return std::nullopt;
  }
  if (trust.owner_here && here) {
    if (auto change = owners_change(file, *here, now)) {
      return fmt::format("Member file {} would {}, which only an owner on this computer can do; it was not taken",
                         path, *change);
    }
  }
  return std::nullopt;
}

}  // namespace zelt::sync
