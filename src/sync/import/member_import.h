#pragma once
// A team space's name and members as its tree carries them (name.json and
// members/), brought into organizations and space_members. Runs inside the
// import's transaction; the caller holds the database guard.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/db/connection.h"
#include "core/time.h"
#include "sync/import/member_refusals.h"
#include "sync/tree/metadata_files.h"
#include "sync/space/sync_reports.h"
#include "sync/tree/sync_tree.h"

namespace zelt::sync {

// The newest rename wins (a tie keeps the local name) when the name file holds
// a plain name and is not dated far ahead (name_file_refusal); a refused file
// is a warning. The member files are read only when the space's host keeps no
// member list. Files this program did not write, files under another member's
// name, files dated more than a few minutes ahead of `now` and the files
// member_file_refusal turns away become warnings; the rest are merged. A leave
// that one of this computer's people made on another computer is kept for the
// window's question (note_leave_elsewhere), not merged. This computer's own
// people are `signed_in` and everyone with a users row here. `now` also dates
// the test of fresh removals. AppError Io when the tree cannot be listed or
// read, Database on a failed write.
void import_space_name_and_members(db::Connection& conn, const SyncTree& tree, std::string_view space_id,
                                   const std::optional<std::string>& signed_in, SystemTime now,
                                   ImportReport& report);

// Decides between one member file and the local row, and writes the file's
// values when they win. With `repository_wins` the file's word on role and
// status is final even when not newer; a local change it overrides is named in
// a warning. A file that would win but that `trust` forbids is not written and
// becomes a warning; a leave of one of this computer's people is noted, not
// written. AppError Database.
void merge_member_row(db::Connection& conn, std::string_view space_id, const MemberFile& file,
                      bool repository_wins, const MemberTrust& trust, SystemTime now, ImportReport& report);

}  // namespace zelt::sync
