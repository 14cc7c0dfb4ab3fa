#pragma once
// The closing step of every export: the space's metadata files (space, name
// and member files of a team space, the manifest, the README), the removal of
// this computer's stale record files, and then the bookkeeping of what the
// export carried (none on a fresh start; for a bundle, only which records it
// sent). Because the bookkeeping comes last, a failed write leaves sync_seen
// and sync_tombstones unchanged and the next export sends the same changes
// again. The caller holds the database guard.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "core/time.h"
#include "sync/export/export_context.h"
#include "sync/tree/export_target.h"
#include "sync/space/sync_reports.h"

namespace zelt::sync {

// Runs after the record and file steps with the same target, context and
// state; gives the finished report. AppError Database or Io.
ExportReport finish_space_export(db::Connection& conn, ExportTarget& target, const ExportContext& context,
                                 ExportState& state);

// Whether the team host keeps the space's member list: its list was ever
// stored. AppError Database, for callers that must not guess.
bool host_member_list_known(db::Connection& conn, std::string_view space_id);
// The same, no on any failure.
bool has_host_member_list(db::Connection& conn, std::string_view space_id);

struct MemberRow {
  std::string user_id;
  std::string display_name;
  std::string role;
  std::string status;
  std::string joined_at;
  std::string updated_at;
  std::optional<std::string> github_login;
  std::optional<std::string> left_at;
  bool has_user = false;  // a users row with that id exists here
};

// The space's space_members rows, ordered by user id. AppError Database.
std::vector<MemberRow> list_member_rows(db::Connection& conn, std::string_view space_id);

// A leave that was recorded together with its row's last change (at most a
// second apart) and is not in the future.
bool is_fresh_removal(std::string_view left_at, std::string_view updated_at, SystemTime now);

// The later of `time` and 1 ms after the latest of `times`, as
// "YYYY-MM-DDTHH:MM:SS.mmmZ"; `time` unchanged when that cannot be written.
std::string stamp_after(std::string_view time, const std::vector<std::string>& times);

}  // namespace zelt::sync
