#pragma once
// The member files an import does not take. A member file names no author:
// whoever can write the tree (a bundle, a repository) can write any of them,
// stamped as they like. So the only word that counts against it is what this
// computer already knows: its clock, who of its own people owns the space, and
// its own people's membership, which is made here (a join, a leave) and never
// taken from a file.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/time.h"
#include "sync/tree/metadata_files.h"

namespace zelt::sync {

// How far ahead of this computer's clock a member file's stamps may lie: the
// drift of a teammate's clock, never a stamp chosen to win every later merge.
inline constexpr std::chrono::minutes kMemberClockLeeway{5};

// A person's membership of the space as this computer holds it.
struct MemberStanding {
  std::string role;
  std::string status;
  std::optional<std::string> left_at;
};

// What this computer knows about the person of one member file.
struct MemberTrust {
  bool own_person = false;  // the person is signed in here or has a users row here
  bool owner_here = false;  // one of this computer's own people was an active owner before the import
};

// The file's display name trimmed, or "a member" when that is empty: how the
// import's warnings name the person.
std::string shown_member_name(const MemberFile& file);

// A stamp of the file (updated_at, joined_at or left_at) lies more than the
// leeway after `now`; unreadable stamps do not.
bool dated_ahead(const MemberFile& file, SystemTime now);

// The warning for a file this computer does not take, or none when it may be
// taken. `here` is the person's local row. Refused: a file that makes someone
// an active owner while an owner of the space is here (only such an owner can,
// and no file shows who wrote it); and, for one of this computer's own people,
// a file that would change their status or left_at (their leave included) or
// end their ownership, or that would bring them in other than as an active
// member who never left.
std::optional<std::string> member_file_refusal(std::string_view path, const MemberFile& file,
                                               const std::optional<MemberStanding>& here, const MemberTrust& trust);

}  // namespace zelt::sync
