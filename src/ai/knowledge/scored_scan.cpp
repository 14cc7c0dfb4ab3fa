/*
 * Steps the candidate statement once and turns its rows into scores and rowids. In each row the
 * typeof() texts are checked first, in column order, then the storage class of the stored vector,
 * and only then does the caller's score function run. So the first bad value in that order decides
 * the error, and the throw drops whatever was kept before it.
 */
#include "ai/knowledge/scored_scan.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include "core/error.h"

namespace zelt::ai {

namespace {

// The storage class as a column read names it.
std::string_view class_name(std::string_view type_of) {
  if (type_of == "null") return "Null";
  if (type_of == "integer") return "Integer";
  if (type_of == "real") return "Real";
  if (type_of == "text") return "Text";
  return "Blob";
}

std::string_view class_name(int type) {
  switch (type) {
    case SQLITE_NULL: return "Null";
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    default: return "Blob";
  }
}

[[noreturn]] void wrong_class(std::string_view found, const AnswerColumn& column) {
  throw AppError::database(
      fmt::format("Invalid column type {} at index: {}, name: {}", found, column.index, column.name), SQLITE_MISMATCH,
      SQLITE_MISMATCH);
}

void check_text_column(sqlite3_stmt* stmt, int at, const AnswerColumn& column) {
  const auto* raw = sqlite3_column_text(stmt, at);
  // The text is fetched before its byte count, because sqlite3_column_bytes measures the form the
  // last conversion left.
  const std::string_view type_of(raw ? reinterpret_cast<const char*>(raw) : "",
                                 static_cast<std::size_t>(sqlite3_column_bytes(stmt, at)));
  if (type_of == "text" || (column.nullable && type_of == "null")) return;
  wrong_class(class_name(type_of), column);
}

}  // namespace

std::vector<ScoredRow> scan_scored_rows(db::Statement& scan, std::span<const AnswerColumn> columns,
                                        const AnswerColumn& blob, const BlobScore& score) {
  sqlite3_stmt* stmt = scan.raw();
  // Column 0 is the rowid and the typeof() texts start at 1, so two answer columns put the vector
  // at 3.
  const int blob_at = static_cast<int>(columns.size()) + 1;
  std::vector<ScoredRow> kept;
  while (scan.step()) {
    for (std::size_t c = 0; c < columns.size(); ++c) check_text_column(stmt, static_cast<int>(c) + 1, columns[c]);
    // The class is asked for before the bytes are read, since a converting read leaves
    // sqlite3_column_type undefined.
    const int type = sqlite3_column_type(stmt, blob_at);
    if (type != SQLITE_BLOB) wrong_class(class_name(type), blob);
    // The pointer stays valid until the next step; nothing is copied.
    const void* bytes = sqlite3_column_blob(stmt, blob_at);
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, blob_at));
    // SQLite returns a null pointer for a BLOB of no bytes, which becomes an empty view for the
    // score function to judge.
    const std::string_view stored(bytes ? static_cast<const char*>(bytes) : "", bytes ? size : 0);
    if (auto s = score(stored)) kept.push_back({*s, sqlite3_column_int64(stmt, 0)});
  }
  return kept;
}

}  // namespace zelt::ai
