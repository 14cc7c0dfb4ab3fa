#include "sync/import/member_import.h"

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/error.h"
#include "core/utf8_text.h"
#include "sync/export/export_finish.h"
#include "sync/import/leaves_elsewhere.h"
#include "sync/import/member_refusals.h"
#include "sync/tables/timestamps.h"
#include "sync/tree/metadata_dates.h"
#include "sync/tree/name_file_checks.h"
#include "sync/tree/tree_readers.h"

namespace zelt::sync {

namespace {

void import_space_name(db::Connection& conn, const SyncTree& tree, std::string_view space_id, SystemTime now,
                       ImportReport& report) {
  std::string bytes;
  try {
    bytes = read_text_under(tree, kNameFile);
  } catch (const AppError&) {
    return;  // no name file: the name stays
  }
  NameFile file;
  try {
    file = parse_name_json(bytes);
  } catch (const std::exception&) {
    report.warnings.emplace_back("The space's name file is not one Zelt wrote");
    return;
  }
  if (auto refusal = name_file_refusal(file, now)) {
    report.warnings.push_back(std::move(*refusal));
    return;
  }
  std::optional<std::string> local_changed_at;
  try {
    local_changed_at =
        conn.query_text("SELECT name_changed_at FROM organizations WHERE id = ?1", {db::Value(space_id)});
  } catch (const AppError&) {
    local_changed_at.reset();  // the file wins
  }
  // A stamp far ahead, taken before such files were turned away, must not
  // outrank every later rename.
  if (local_changed_at && !dated_ahead(*local_changed_at, now) &&
      millis_or_epoch(*local_changed_at) >= millis_or_epoch(file.changed_at))
    return;
  conn.run("UPDATE organizations SET name = ?1, name_changed_at = ?2 WHERE id = ?3",
           {db::Value(first_code_points(trim_white_space(file.name), kSpaceNameMaxCharacters)),
            db::Value(file.changed_at), db::Value(space_id)});
  ++report.members_changed;
}

bool written_by_zelt(const MemberFile& file) {
  return !trim_white_space(file.user_id).empty() && (file.role == "member" || file.role == "owner") &&
         (file.status == "removed" || file.status == "active");
}

// The member files of the tree that pass the checks, in listing order.
std::vector<MemberFile> read_member_files(const SyncTree& tree, SystemTime now, ImportReport& report) {
  std::vector<MemberFile> files;
  for (const auto& path : list_files_under(tree, "members")) {
    if (path.size() <= 4 || !path.ends_with(".json")) continue;
    const auto bytes = read_text_under(tree, path);
    MemberFile file;
    try {
      file = parse_member_json(bytes);
    } catch (const std::exception& e) {
      report.warnings.push_back(fmt::format("Unreadable member file {}: {}", path, e.what()));
      continue;
    }
    // A file under another's name would speak for someone it is not about.
    if (!written_by_zelt(file) || path != member_file_path(file.user_id)) {
      report.warnings.push_back(fmt::format("Member file {} is not one Zelt wrote", path));
      continue;
    }
    static_assert(kMetadataClockLeeway == std::chrono::minutes(5), "the warning names the leeway");
    if (dated_ahead(file, now)) {
      report.warnings.push_back(
          fmt::format("Member file {} is dated more than five minutes ahead of this computer's clock; it was not taken",
                      path));
      continue;
    }
    files.push_back(std::move(file));
  }
  return files;
}

bool query_exists(db::Connection& conn, std::string_view sql, const std::vector<db::Value>& params) {
  return conn.query_int(sql, params).value_or(0) != 0;
}

struct LocalMember {
  std::string updated_at;
  std::string role;
  std::string status;
  std::string display_name;
  std::string joined_at;
  std::optional<std::string> left_at;
};

std::optional<LocalMember> read_local_member(db::Connection& conn, std::string_view space_id,
                                             std::string_view user_id) {
  std::optional<LocalMember> row;
  try {
    conn.for_each(
        "SELECT updated_at, role, status, display_name, joined_at, left_at FROM space_members "
        "WHERE space_id = ?1 AND user_id = ?2",
        {db::Value(space_id), db::Value(user_id)}, [&](db::Statement& s) {
          if (!row) row = LocalMember{s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.optional_text(5)};
        });
  } catch (const AppError&) {
    row.reset();  // read as no local row: the file is applied
  }
  return row;
}

void write_member(db::Connection& conn, std::string_view space_id, const MemberFile& file) {
  conn.run(
      "INSERT INTO space_members (space_id, user_id, role, display_name, status, joined_at, updated_at, "
      "github_login, left_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
      "ON CONFLICT(space_id, user_id) DO UPDATE SET role = excluded.role, display_name = excluded.display_name, "
      "status = excluded.status, joined_at = excluded.joined_at, updated_at = excluded.updated_at, "
      "github_login = COALESCE(excluded.github_login, space_members.github_login), left_at = excluded.left_at",
      {db::Value(space_id), db::Value(file.user_id), db::Value(file.role), db::Value(file.display_name),
       db::Value(file.status), db::Value(file.joined_at), db::Value(file.updated_at), db::Value(file.github),
       db::Value(file.left_at)});
}

// Whether one of this computer's own people is an active owner of the space.
bool owner_here(db::Connection& conn, std::string_view space_id, const std::optional<std::string>& signed_in) {
  return query_exists(
      conn,
      "SELECT EXISTS(SELECT 1 FROM space_members m WHERE m.space_id = ?1 AND m.role = 'owner' AND "
      "m.status = 'active' AND (m.user_id = ?2 OR EXISTS(SELECT 1 FROM users u WHERE u.id = m.user_id)))",
      {db::Value(space_id), db::Value(signed_in)});
}

// The signed-in person, and everyone with a users row here.
bool own_person(db::Connection& conn, const MemberFile& file, const std::optional<std::string>& signed_in) {
  return (signed_in && *signed_in == file.user_id) ||
         query_exists(conn, "SELECT EXISTS(SELECT 1 FROM users WHERE id = ?1)", {db::Value(file.user_id)});
}

}  // namespace

void merge_member_row(db::Connection& conn, std::string_view space_id, const MemberFile& file,
                      bool repository_wins, const MemberTrust& trust, SystemTime now, ImportReport& report) {
  const auto local = read_local_member(conn, space_id, file.user_id);
  std::optional<MemberStanding> here;
  if (local) here = MemberStanding{local->role, local->status, local->display_name, local->joined_at, local->left_at};
  bool file_leave = false;
  bool file_newer = true;
  if (local) {
    // A leave recorded here stands against an older join.
    if (local->left_at && is_fresh_removal(*local->left_at, local->updated_at, now) && local->status == "removed" &&
        file.status == "active" && millis_or_epoch(file.joined_at) <= millis_or_epoch(*local->left_at)) {
      return;
    }
    // A leave in the file counts unless the person joined here after it.
    file_leave = records_leave(file, *here, now);
    file_newer = millis_or_epoch(file.updated_at) > millis_or_epoch(local->updated_at);
  }
  if (trust.own_person) {
    // One of this computer's people left on another computer: the window asks
    // them whether to leave here too, once, instead of a warning at every import.
    note_leave_elsewhere(conn, space_id, file.user_id, file_leave ? file.left_at : std::nullopt, now);
    if (file_leave) return;
  }
  if (local && !file_newer && !repository_wins && !file_leave) return;  // the local row is as new or newer
  if (auto refusal = member_file_refusal(member_file_path(file.user_id), file, here, trust, now)) {
    report.warnings.push_back(std::move(*refusal));
    return;
  }
  if (local && !file_newer && (local->role != file.role || local->status != file.status)) {
    // The local row holds a change the repository does not have; the file overrides it.
    if (file_leave) {
      if (!repository_wins) {
        report.warnings.push_back(
            fmt::format("Your change to {} in the team space was not sent: they left it.", shown_member_name(file)));
      }
    } else {
      report.warnings.push_back(
          fmt::format("Your change to {} in the team space was not sent: you are no longer an owner of it. Ask an "
                      "owner to make it.",
                      shown_member_name(file)));
    }
  }
  write_member(conn, space_id, file);
  const bool changed = !local || local->role != file.role || local->status != file.status ||
                       local->display_name != file.display_name || local->left_at != file.left_at;
  if (changed) ++report.members_changed;
}

void import_space_name_and_members(db::Connection& conn, const SyncTree& tree, std::string_view space_id,
                                   const std::optional<std::string>& signed_in, SystemTime now,
                                   ImportReport& report) {
  import_space_name(conn, tree, space_id, now, report);
  // The host's list is the one that counts.
  if (has_host_member_list(conn, space_id)) return;
  const auto files = read_member_files(tree, now, report);
  if (files.empty()) return;
  // Asked before any file is merged, so no file can lend itself the authority.
  const bool owner_before = owner_here(conn, space_id, signed_in);
  std::vector<const MemberFile*> others;
  for (const auto& file : files) {
    if (own_person(conn, file, signed_in)) {
      merge_member_row(conn, space_id, file, false, {true, owner_before}, now, report);
    } else {
      others.push_back(&file);
    }
  }
  if (others.empty()) return;
  // When nobody here owns the space, the repository's word on the other members is final.
  const bool repository_wins = !owner_here(conn, space_id, signed_in);
  for (const auto* file : others)
    merge_member_row(conn, space_id, *file, repository_wins, {false, owner_before}, now, report);
}

}  // namespace zelt::sync
