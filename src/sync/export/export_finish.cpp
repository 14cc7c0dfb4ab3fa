/*
 * Turns what the earlier export steps left in the state into the tree's metadata files, and then
 * into database rows. For a team space, the space, name and member files are each weighed against
 * what the tree already holds: an existing space file stays, while name and member files are
 * compared by their time stamps in milliseconds. The manifest and the README follow for every kind
 * of space, then stale record files go and the marks are saved. Errors from writing to the tree
 * are not caught, so they end the run before the bookkeeping at the end.
 */
#include "sync/export/export_finish.h"

#include <algorithm>

#include "core/error.h"
#include "core/json_node.h"
#include "sync/tree/metadata_files.h"
#include "sync/export/sync_bookkeeping.h"
#include "sync/tables/synced_tables.h"
#include "sync/space/team_spaces.h"
#include "sync/tables/timestamps.h"
#include "sync/tree/metadata_dates.h"
#include "sync/tree/name_file_checks.h"
#include "sync/tree/tree_readers.h"

namespace zelt::sync {

namespace {

// Milliseconds of a stamp; a missing or unreadable one counts as 0.
std::int64_t ms(std::string_view text) { return parse_timestamp_millis(text).value_or(0); }

// The range "YYYY-MM-DDTHH:MM:SS.mmmZ" can hold: years 0000 to 9999.
constexpr std::int64_t kFirstWritableMs = -62'167'219'200'000;
// The last millisecond of 9999-12-31; one more would need a five-digit year.
constexpr std::int64_t kLastWritableMs = 253'402'300'799'999;

AppError no_row() { return AppError::database("Query returned no rows"); }

struct SpaceRow {
  std::string name;
  std::optional<std::string> created_at;
  std::optional<std::string> name_changed_at;
};

// The callback keeps only the first row. A space id without an organizations row throws, which
// ends a team space's export before its manifest is written.
SpaceRow read_space_row(db::Connection& conn, std::string_view space_id) {
  std::optional<SpaceRow> row;
  conn.for_each("SELECT name, created_at, name_changed_at FROM organizations WHERE id = ?1", {db::Value(space_id)},
                [&](db::Statement& s) {
                  if (!row) row = SpaceRow{s.text(0), s.optional_text(1), s.optional_text(2)};
                });
  if (!row) throw no_row();
  return *row;
}

void write_space_file(db::Connection& conn, ExportTarget& target, const ExportContext& context) {
  // Presence alone decides and the content is not parsed, so a later rename or change of owner
  // leaves this file as it is.
  if (target.read_file(kSpaceFile)) return;  // written once per tree
  auto space = read_space_row(conn, context.space_id);
  std::string owner;
  // The owner is optional: when the query fails or finds no owner, the file is still written with
  // an empty owner. Among several owners the one with the earliest joined_at is taken.
  try {
    owner = conn.query_text(
                    "SELECT user_id FROM space_members WHERE space_id = ?1 AND role = 'owner' "
                    "ORDER BY joined_at LIMIT 1",
                    {db::Value(context.space_id)})
                .value_or("");
  } catch (const AppError&) {
    owner.clear();
  }
  target.write_file(kSpaceFile,
                    write_space_json({1, context.space_id, space.name, owner, space.created_at.value_or("")}));
}

// The later change of name wins. The name goes out only if this computer has a stamp for it and
// the tree's file is absent, refused or strictly older. On a tie the tree's file stays: with both
// at 12:00:00.500 nothing is written, with the row at 12:00:00.501 the file is replaced.
void write_name_file(db::Connection& conn, ExportTarget& target, const ExportContext& context) {
  auto space = read_space_row(conn, context.space_id);
  const auto now = export_now(context);
  // A stamp far ahead was taken before such files were turned away: every
  // computer would refuse it now.
  if (!space.name_changed_at || dated_ahead(*space.name_changed_at, now)) return;
  if (auto bytes = target.read_file(kNameFile)) {
    try {
      auto file = parse_name_json(*bytes);
      // A name file no computer takes counts as absent, so this computer's name replaces it.
      if (!name_file_refusal(file, now) && ms(file.changed_at) >= ms(*space.name_changed_at)) return;
    } catch (const std::exception&) {
      // an unreadable name file counts as absent
    }
  }
  target.write_file(kNameFile, write_name_json({space.name, *space.name_changed_at}));
}

MemberFile member_file_of(const MemberRow& r) {
  return MemberFile{r.user_id, r.display_name, r.role, r.status, r.joined_at, r.updated_at, r.github_login, r.left_at};
}

// Absent and unreadable files both come back as nothing, so the caller treats a damaged file like
// one that was never written.
std::optional<MemberFile> read_member_file(ExportTarget& target, const std::string& path) {
  auto bytes = target.read_file(path);
  if (!bytes) return std::nullopt;
  try {
    return parse_member_json(*bytes);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void write_member_files(db::Connection& conn, ExportTarget& target, const ExportContext& context) {
  const auto& space_id = context.space_id;
  // A failed lookup counts as no host list, so an error here leads to the usual merge below and
  // never to the removal of member files.
  if (has_host_member_list(conn, space_id)) {
    // The host's list is the one that counts: this computer's people leave the tree.
    std::vector<std::string> users;
    // The join limits the removal to members with a users row here; the files of other members
    // stay. The ids are gathered first so that the query is finished before the tree is changed.
    conn.for_each("SELECT m.user_id FROM space_members m JOIN users u ON u.id = m.user_id WHERE m.space_id = ?1",
                  {db::Value(space_id)}, [&](db::Statement& s) { users.push_back(s.text(0)); });
    for (const auto& user : users) target.remove_file(member_file_path(user));
    return;
  }
  // True only if an active owner of the space also has a users row in this database.
  const bool owner_active =
      conn.query_int(
              "SELECT EXISTS(SELECT 1 FROM space_members m JOIN users u ON u.id = m.user_id WHERE m.space_id = ?1 "
              "AND m.role = 'owner' AND m.status = 'active')",
              {db::Value(space_id)})
          .value_or(0) != 0;
  const auto now = export_now(context);
  for (auto& r : list_member_rows(conn, space_id)) {
    // Members without a users row are passed over unless an active owner has one here. Even then
    // their rows can only replace an existing file, since the branch for an absent file writes
    // nothing for them.
    if (!r.has_user && !owner_active) continue;
    const auto path = member_file_path(r.user_id);
    auto file = read_member_file(target, path);
    if (!file) {
      if (r.has_user) target.write_file(path, write_member_json(member_file_of(r)));
      continue;
    }
    // No computer takes a file dated far ahead, and it must not outrank this
    // computer's row for ever: the row replaces it.
    if (dated_ahead(*file, now)) {
      target.write_file(path, write_member_json(member_file_of(r)));
      continue;
    }
    // A leave recorded here a moment ago outranks the file's older "active".
    const bool removal_override = r.status == "removed" && file->status == "active" && r.left_at &&
                                  is_fresh_removal(*r.left_at, r.updated_at, now) &&
                                  ms(file->joined_at) <= ms(*r.left_at);
    // Equal stamps count as not older, so a member whose row and file agree causes no write. An
    // unreadable stamp counts as 0 and loses to any later one.
    const bool file_not_older = ms(file->updated_at) >= ms(r.updated_at);
    if (!removal_override && file_not_older) continue;
    // Reached only when a removal overrides a file that is as new or newer. The row's stamp must
    // then pass the file's, or the file's old state would still win by date. With the row at
    // 10:00:00.000 and the file at 10:00:03.250, both end up at 10:00:03.251, and the next export
    // finds them equal and leaves them alone.
    if (file_not_older) {
      r.updated_at = stamp_after(r.updated_at, {file->updated_at});
      conn.run("UPDATE space_members SET updated_at = ?1 WHERE space_id = ?2 AND user_id = ?3",
               {db::Value(r.updated_at), db::Value(space_id), db::Value(r.user_id)});
    }
    target.write_file(path, write_member_json(member_file_of(r)));
  }
}

// Restore rows of the space decide first, then the manifest already in the tree, then the kind of
// space. A fresh start skips the database question but still heeds the tree's manifest.
std::uint32_t manifest_format(db::Connection& conn, ExportTarget& target, const ExportContext& context, bool team) {
  bool restores = false;
  // The table is looked for first because selecting from a missing table is an SQL error.
  if (!context.fresh_start && restores_table_exists(conn)) {
    restores = conn.query_int("SELECT EXISTS(SELECT 1 FROM sync_restores WHERE space_id = ?1)",
                              {db::Value(context.space_id)})
                   .value_or(0) != 0;
  }
  if (restores) return kRestoresFormat;
  if (auto bytes = target.read_file(kManifestFile)) {
    try {
      // A manifest that does not parse, is not an object or has no unsigned number as its format
      // falls through to the format for the kind of space.
      auto manifest = json::parse_strict(*bytes);
      const json::Node* format = manifest.is_object() ? manifest.find("format") : nullptr;
      // A tree never goes back from the restores format.
      if (format && format->kind == json::Node::Kind::UInt && format->uint_value >= kRestoresFormat)
        return kRestoresFormat;
    } catch (const json::ParseError&) {
    }
  }
  return team ? kTeamFormat : kPersonalFormat;
}

// Record files of this computer that this export did not write: their rows
// are gone or left the space.
void remove_stale_record_files(ExportTarget& target, const ExportContext& context, ExportState& state) {
  // With an empty set of written files, every record file of this computer would look stale, so
  // nothing is removed then. The repository folder is needed because the candidates are listed
  // from disk.
  if (!context.track_removals || state.written_record_files.empty() || !context.repository_folder) return;
  const auto& repo = *context.repository_folder;
  for (const auto& table : synced_tables()) {
    // A table left out of this export must not lose its files just because none were written for
    // it.
    if (!table_in_sync(table.table, context.include)) continue;
    const std::string folder = "records/" + std::string(table.table) + "/";
    for (const auto& rel : list_files_recursive(repo / folder)) {
      const std::string path = folder + rel;
      if (state.written_record_files.count(path)) continue;
      try {
        auto file = json::parse_strict(read_text_under(repo, path));
        const json::Node* machine = file.is_object() ? file.find("machine") : nullptr;
        // The machine field decides whose file it is: files of other computers, or without a text
        // in that field, stay.
        if (!machine || !machine->is_string() || machine->text != context.machine.id) continue;
      } catch (const std::exception&) {
        continue;  // unreadable files are not this export's to judge
      }
      target.remove_file(path);
      ++state.report.stale_removed;
    }
  }
}

}  // namespace

// Either sign is enough: a host_members_at stamp or a space_host_me row. An unknown space id gives
// no row and so false, not an error.
bool host_member_list_known(db::Connection& conn, std::string_view space_id) {
  return conn.query_int(
                 "SELECT host_members_at IS NOT NULL OR EXISTS(SELECT 1 FROM space_host_me h WHERE h.space_id = "
                 "organizations.id) FROM organizations WHERE id = ?1",
                 {db::Value(space_id)})
             .value_or(0) != 0;
}

bool has_host_member_list(db::Connection& conn, std::string_view space_id) {
  try {
    return host_member_list_known(conn, space_id);
  } catch (const AppError&) {
    return false;
  }
}

// EXISTS in place of a join keeps members without a users row in the list, marked by has_user,
// because write_member_files treats them differently.
std::vector<MemberRow> list_member_rows(db::Connection& conn, std::string_view space_id) {
  std::vector<MemberRow> rows;
  conn.for_each(
      "SELECT m.user_id, m.display_name, m.role, m.status, m.joined_at, m.updated_at, m.github_login, m.left_at, "
      "EXISTS(SELECT 1 FROM users u WHERE u.id = m.user_id) FROM space_members m WHERE m.space_id = ?1 "
      "ORDER BY m.user_id",
      {db::Value(space_id)}, [&](db::Statement& s) {
        // Columns are read by position, so the SELECT list and the fields of MemberRow must keep
        // the same order.
        rows.push_back(MemberRow{s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.text(5),
                                 s.optional_text(6), s.optional_text(7), s.integer(8) != 0});
      });
  return rows;
}

bool is_fresh_removal(std::string_view left_at, std::string_view updated_at, SystemTime now) {
  const auto left = ms(left_at);
  // An unreadable left_at counts as 0 and fails the first test. With updated_at at 10:00:00.000, a
  // leave at 10:00:01.000 still passes and one at 10:00:01.001 does not.
  return left > 0 && left <= ms(updated_at) + 1000 && left <= unix_millis(now);
}

std::string stamp_after(std::string_view time, const std::vector<std::string>& times) {
  std::int64_t result = ms(time);
  // With time at 1000 ms and times at 5000 and 3000, the result is 5001; with time at 9000 it
  // stays 9000. Without times, the given time is only put into the written form.
  if (!times.empty()) {
    std::int64_t latest = ms(times.front());
    for (const auto& t : times) latest = std::max(latest, ms(t));
    result = std::max(result, latest + 1);
  }
  // Tested before formatting: a latest stamp at the very end of year 9999 plus 1 ms falls outside,
  // and the caller gets its own text back.
  if (result < kFirstWritableMs || result > kLastWritableMs) return std::string(time);
  return format_iso_millis(SystemTime(std::chrono::milliseconds(result)));
}

ExportReport finish_space_export(db::Connection& conn, ExportTarget& target, const ExportContext& context,
                                 ExportState& state) {
  auto& report = state.report;
  // Copied before the stale files are removed, so the manifest counts what was exported and not
  // what was cleaned up.
  const std::map<std::string, std::uint64_t> counts = {
      {"attachments", report.attachments}, {"documents", report.documents},   {"figures", report.figures},
      {"records", report.records},         {"tombstones", report.tombstones}, {"workspace_files", report.workspace_files},
  };

  const bool team = is_team_space(conn, context.space_id);
  if (team) {
    write_space_file(conn, target, context);
    write_name_file(conn, target, context);
    write_member_files(conn, target, context);
  }

  // manifest_format reads the manifest still in the tree, so it must run before the write below
  // replaces that file.
  Manifest manifest{manifest_format(conn, target, context, team), context.app_version, context.space_id,
                    context.machine, report.exported_at, counts};
  target.write_file(kManifestFile, write_manifest_json(manifest));
  target.write_file(kReadmeFile, readme_text());

  remove_stale_record_files(target, context, state);
  if (state.marks) state.marks->save();

  if (!context.fresh_start) {
    // Without record_bookkeeping, the gathered seen rows, removals and tombstones are dropped
    // unused, and only sent_records reaches the database.
    if (context.record_bookkeeping) {
      upsert_seen_rows(conn, state.seen_rows, context.space_id);
      delete_seen_rows(conn, state.seen_removals);
      mark_tombstones_carried(conn, state.carried_tombstones, context.space_id);
      delete_stale_tombstones(conn, state.stale_tombstones);
    } else {
      mark_records_bundled(conn, state.sent_records, context.space_id);
    }
  }

  // Measured from state.started, so the earlier steps are included, and on the steady clock, so
  // setting the system time does not distort it.
  report.duration_ms = static_cast<Count>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - state.started).count());
  return report;
}

}  // namespace zelt::sync
