/*
 * Keeps earlier texts of a file as rows in the versions table. A copy passes two tests, first the
 * time since the newest copy and then whether the text differs from it, before it is inserted. The
 * guard has to span both tests and the insert, or two writers could each find no recent copy and
 * both add one.
 */
#include "versions/file_versions.h"

#include <optional>
#include <string>

#include "core/core.h"
#include "core/db/slot.h"
#include "core/error.h"
#include "core/ids.h"
#include "core/time.h"
#include "sync/tables/timestamps.h"

namespace zelt::versions {

namespace {

constexpr std::int64_t kCopyIntervalMs = 60'000;

// Copies of every reason count, so one taken for the assistant also holds back an ordinary edit in
// the next minute. The rowid settles equal times in favour of the later row.
constexpr std::string_view kNewestTakenAt =
    "SELECT taken_at FROM versions WHERE org_id = ?1 AND kind = 'file' AND path = ?2 "
    "ORDER BY taken_at DESC, rowid DESC LIMIT 1";
constexpr std::string_view kNewestContent =
    "SELECT content FROM versions WHERE org_id = ?1 AND kind = 'file' AND path = ?2 "
    "ORDER BY taken_at DESC, rowid DESC LIMIT 1";

// A failed query reads as no earlier copy: the rules then keep one.
std::optional<std::string> newest(db::Connection& conn, std::string_view sql, std::string_view space_id,
                                  std::string_view path) {
  try {
    return conn.query_text(sql, {db::Value(space_id), db::Value(path)});
  } catch (const AppError&) {
    return std::nullopt;
  }
}

bool held_back_by_time(db::Connection& conn, const platform::Clock& clock, std::string_view space_id,
                       std::string_view path) {
  auto taken_at = newest(conn, kNewestTakenAt, space_id, path);
  if (!taken_at) return false;
  auto taken_ms = sync::parse_timestamp_millis(*taken_at);
  if (!taken_ms) return false;
  // Signed: a copy stamped ahead of this clock holds the next one back as well.
  return unix_millis(clock.now()) - *taken_ms < kCopyIntervalMs;
}

}  // namespace

bool snapshot_file_version(db::Connection& conn, const platform::Clock& clock, std::string_view space_id,
                           std::string_view path, std::string_view content, std::string_view reason) {
  if (reason != "restore" && reason != "agent" && held_back_by_time(conn, clock, space_id, path)) return false;
  // With no earlier copy the comparison is false, so even an empty text is kept the first time.
  // Only the newest copy is compared: texts A, B, A can leave three rows.
  if (newest(conn, kNewestContent, space_id, path) == content) return false;
  conn.run(
      "INSERT INTO versions (id, org_id, kind, path, reason, machine, content, size, taken_at) "
      "VALUES (?1, ?2, 'file', ?3, ?4, ?5, ?6, ?7, ?8)",
      {db::Value(new_uuid()), db::Value(space_id), db::Value(path), db::Value(reason), db::Value(),
       db::Value(content), db::Value(static_cast<std::int64_t>(content.size())),
       db::Value(format_iso_millis(clock.now()))});
  return true;
}

// Takes the guard itself, unlike snapshot_file_version, whose caller must already hold it.
bool snapshot_file_before_write(Core& core, std::string_view space_id, std::string_view path,
                                std::string_view old_content, std::string_view reason) {
  db::DatabaseGuard guard(core.database());
  return snapshot_file_version(guard.conn(), core.clock(), space_id, path, old_content, reason);
}

bool snapshot_file_before_restore(Core& core, std::string_view space_id, std::string_view path,
                                  std::string_view content) {
  return snapshot_file_before_write(core, space_id, path, content, "restore");
}

}  // namespace zelt::versions
