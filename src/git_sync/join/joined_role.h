#pragma once
// Which role and joined-at stamp a person gets on joining a team space, from
// this computer's earlier member row, the repository's member file and what
// the host said about the account.
#include <optional>
#include <string>

#include "sync/space/space_roles.h"
#include "sync/tree/metadata_files.h"

namespace zelt::git_sync {

// The person's space_members row as it stood before the join.
struct PriorMemberRow {
  std::string status;
  std::optional<std::string> left_at;
  std::string joined_at;
};

struct JoinedRole {
  std::string role;  // "owner" or "member"
  std::string joined_at;
  bool operator==(const JoinedRole&) const = default;
};

// A member file that is active, says "owner" or "member" and was joined after
// every leave stamp decides; else a person who left before joins as "member"
// just after the latest leave; else the file's or the row's joined-at (or now)
// with the file's role, "reader" joining as "member".
//
// Anyone who can push can write a member file, so its "owner" counts only when
// the host answered owner too (`host_role`, none when the host gave no word);
// otherwise it is written as "member" until the host's list sets it right.
JoinedRole decide_joined_role(const std::optional<PriorMemberRow>& row, const std::optional<sync::MemberFile>& file,
                              const std::string& now, std::optional<sync::SpaceRole> host_role);

}  // namespace zelt::git_sync
