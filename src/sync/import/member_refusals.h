#pragma once
// The member files an import does not take. A member file names no author:
// whoever can write the tree (a bundle, a repository) can write any of them,
// stamped as they like. So the only word that counts against it is what this
// computer already knows: its clock, who of its own people owns the space, its
// own people's membership, which is made here (a join, a leave) and never taken
// from a file, and, where an owner lives, the other members' rows, which only
// that owner changes: a file brings only what a member does on their own
// computer (joining, leaving, coming back after their leave).
#include <optional>
#include <string>
#include <string_view>

#include "core/time.h"
#include "sync/tree/metadata_files.h"

namespace zelt::sync {

// A person's membership of the space as this computer holds it.
struct MemberStanding {
  std::string role;
  std::string status;
  std::string display_name;
  std::string joined_at;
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

// The file records a leave the person made on their own computer while they are
// active here: "removed" with a left_at set at the moment of the change
// (against its updated_at), not later than `now`, and not before they joined
// as this computer knows it.
bool records_leave(const MemberFile& file, const MemberStanding& here, SystemTime now);

// The warning for a file this computer does not take, or none when it may be
// taken. `here` is the person's local row. Refused: a file that makes someone
// an active owner while an owner of the space is here (only such an owner can,
// and no file shows who wrote it); for one of this computer's own people, a
// file that would change their status or left_at (their leave included) or end
// their ownership, or that would bring them in other than as an active member
// who never left; and, while an owner is here, a file that would remove,
// rename, demote or bring back another member other than by that member's own
// leave or their return after it.
std::optional<std::string> member_file_refusal(std::string_view path, const MemberFile& file,
                                               const std::optional<MemberStanding>& here, const MemberTrust& trust,
                                               SystemTime now);

}  // namespace zelt::sync
