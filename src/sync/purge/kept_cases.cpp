/*
 * Finds the cases of a space that chats of other spaces still use, and marks those with a record
 * file in temp.kept_cases. The caller's later delete can then spare them.
 */
#include "sync/purge/kept_cases.h"

#include <string>
#include <system_error>
#include <vector>

#include "core/error.h"
#include "sync/tables/file_names.h"

namespace zelt::sync {

namespace fs = std::filesystem;

namespace {

bool chats_point_to_cases(db::Connection& conn) {
  try {
    // Preparing is enough to learn whether the table and column exist; the statement is not
    // stepped.
    conn.prepare("SELECT investigation_id FROM chat_sessions LIMIT 0");
    return true;
  } catch (const AppError&) {
    return false;
  }
}

bool has_record_file(const fs::path& record_folder, const std::string& case_id) {
  const auto file = record_folder / "records" / "investigations" / (sync::sanitize_file_name(case_id) + ".json");
  std::error_code ec;
  // symlink_status does not follow a link, and an error gives a type other than regular, so both
  // count as no file.
  return fs::symlink_status(file, ec).type() == fs::file_type::regular;
}

}  // namespace

void keep_cases_with_record_files(db::Connection& conn, std::string_view space_id, const fs::path& record_folder) {
  if (!chats_point_to_cases(conn)) return;
  std::vector<std::string> pointed_to;
  // The ids are collected first, so file checks and inserts start after the query is done. A chat
  // whose org_id is NULL does not match, because the comparison yields NULL.
  conn.for_each(
      "SELECT DISTINCT c.investigation_id FROM chat_sessions c JOIN investigations i ON i.id = c.investigation_id "
      "WHERE i.org_id = ?1 AND NOT (c.org_id = ?1)",
      {db::Value(space_id)}, [&](db::Statement& row) { pointed_to.push_back(row.text(0)); });
  for (const auto& case_id : pointed_to)
    if (has_record_file(record_folder, case_id))
      conn.run("INSERT OR IGNORE INTO temp.kept_cases (id) VALUES (?1)", {db::Value(case_id)});
}

}  // namespace zelt::sync
