/*
 * Rewrites the location column of an incoming row in place, building the new path only from name
 * parts that pass is_plain_file_name. localize_file_paths picks the helper by table name. Each
 * helper either sets the column and gives none, or leaves the row as it came and lets unplaced
 * decide whether the caller must hear of the value that stayed behind.
 */
#include "sync/import/file_locations.h"

#include "core/files.h"
#include "sync/tables/file_names.h"
#include "sync/tables/json_members.h"

namespace zelt::sync {

namespace {

// A missing member, a value that is not text and a text that is no plain file name all give none,
// so a caller needs just one test.
std::optional<std::string> plain_text(const Json& row, const std::string& name) {
  const Json* value = find_member(row, name);
  if (!value || !value->is_string()) return std::nullopt;
  auto text = value->get<std::string>();
  if (!is_plain_file_name(text)) return std::nullopt;
  return text;
}

// The column's incoming value could not be placed: its name when it holds one
// that could name a file (an empty text names none).
std::optional<std::string> unplaced(const Json& row, const std::string& column) {
  // A number or any other value that is not text also counts as unplaced; a missing member, null
  // and empty text do not.
  const Json* value = find_member(row, column);
  if (!value || value->is_null() || (value->is_string() && value->get<std::string>().empty())) return std::nullopt;
  return column;
}

std::optional<std::string> localize_attachment(Json& row, const std::filesystem::path& data_dir) {
  const std::string column = "storage_path";
  auto session = plain_text(row, "session_id");
  auto id = plain_text(row, "id");
  auto filename = plain_text(row, "filename");
  if (!session || !id || !filename) return unplaced(row, column);
  // The session and id folders keep two attachments with the same filename apart.
  row[column] = path_text(data_dir / "chat-attachments" / *session / *id / *filename);
  return std::nullopt;
}

std::optional<std::string> localize_document(Json& row, const std::filesystem::path& data_dir) {
  const std::string column = "file_path";
  std::string name = json_text_or_empty(row, column);
  // The writing computer may use either separator, so both are cut at: "C:\docs\a.pdf" and
  // "/srv/docs/a.pdf" each leave "a.pdf".
  if (auto cut = name.find_last_of("/\\"); cut != std::string::npos) name.erase(0, cut + 1);
  if (!is_plain_file_name(name)) name = json_text_or_empty(row, "filename");
  if (!is_plain_file_name(name)) return unplaced(row, column);
  row[column] = path_text(data_dir / "documents" / name);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> localize_file_paths(std::string_view table, Json& row,
                                               const std::filesystem::path& data_dir) {
  if (!row.is_object()) return std::nullopt;
  if (table == "chat_attachments") return localize_attachment(row, data_dir);
  if (table == "kb_documents") return localize_document(row, data_dir);
  return std::nullopt;
}

}  // namespace zelt::sync
