/*
 * Weighs leave stamps, the member file and the host's answer into one role and joined-at stamp.
 * decide_joined_role first picks both from the stamps and the file, then caps the role, so the cap
 * applies whichever branch was taken.
 */
#include "git_sync/join/joined_role.h"

#include <algorithm>
#include <vector>

#include "sync/export/export_finish.h"
#include "sync/tables/timestamps.h"

namespace zelt::git_sync {

namespace {

std::int64_t millis_or_zero(const std::string& stamp) { return sync::parse_timestamp_millis(stamp).value_or(0); }

bool is_space_role(const std::string& role) { return role == "owner" || role == "member"; }

std::string capped_by_host(const std::string& role, std::optional<sync::SpaceRole> host_role) {
  // The cap only lowers: a "member" stays one even when the host answers Owner.
  if (role == "owner" && host_role != sync::SpaceRole::Owner) return "member";
  return role;
}

}  // namespace

JoinedRole decide_joined_role(const std::optional<PriorMemberRow>& row, const std::optional<sync::MemberFile>& file,
                              const std::string& now, std::optional<sync::SpaceRole> host_role) {
  const bool row_left = row && row->status != "active";
  const bool file_left = file && file->status != "active";
  std::vector<std::string> leaves;
  if (row_left && row->left_at) leaves.push_back(*row->left_at);
  if (file_left && file->left_at) leaves.push_back(*file->left_at);

  JoinedRole out;
  if (file && file->status == "active" && is_space_role(file->role) &&
      std::all_of(leaves.begin(), leaves.end(), [&](const std::string& left) {
        // Strictly later, with unreadable stamps as 0: joined at 09:00 loses to a leave at 10:00,
        // and equal stamps lose too.
        return millis_or_zero(file->joined_at) > millis_or_zero(left);
      })) {
    out = {file->role, file->joined_at};
  } else if (row_left || file_left) {
    out = {"member", sync::stamp_after(now, leaves)};
  } else {
    // No one has left here, so a file reaching this branch has another role, such as "reader"; its
    // joined-at still goes before the row's.
    out.joined_at = file ? file->joined_at : row ? row->joined_at : now;
    out.role = file && is_space_role(file->role) ? file->role : "member";
  }
  out.role = capped_by_host(out.role, host_role);
  return out;
}

}  // namespace zelt::git_sync
