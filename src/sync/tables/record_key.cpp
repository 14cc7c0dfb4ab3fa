/*
 * Converts between a row and the text id that names it, and reads the row's timestamp. The "|"
 * between parts is not escaped, so an id whose key text itself holds one cannot be split back.
 */
#include "sync/tables/record_key.h"

namespace zelt::sync {

std::optional<std::string> record_key(const SyncedTable& table, const Json& row) {
  if (!row.is_object()) return std::nullopt;
  std::string key;
  // A flag rather than a test for an empty key: the values "" and "x" must give "|x".
  bool first = true;
  for (auto column : table.key_columns) {
    auto it = row.find(std::string(column));
    if (it == row.end() || it->is_null()) return std::nullopt;
    if (!first) key += '|';
    first = false;
    key += it->is_string() ? it->get_ref<const std::string&>() : dump_compact(*it);
  }
  return key;
}

std::optional<Json> key_row_of_record_id(const SyncedTable& table, std::string_view record_id) {
  Json key = Json::object();
  std::size_t start = 0;
  for (std::size_t i = 0; i < table.key_columns.size(); ++i) {
    const bool last = i + 1 == table.key_columns.size();
    auto bar = record_id.find('|', start);
    // Each part but the last must end at a bar and the last must not: with two key columns "a|b"
    // passes, while "a" and "a|b|c" give none.
    if (last != (bar == std::string_view::npos)) return std::nullopt;  // too few or too many parts
    key[std::string(table.key_columns[i])] = std::string(record_id.substr(start, last ? std::string_view::npos : bar - start));
    start = bar + 1;
  }
  return key;
}

std::optional<std::string> record_stamp(const SyncedTable& table, const Json& row) {
  if (!table.timestamp_column || !row.is_object()) return std::nullopt;
  auto it = row.find(std::string(*table.timestamp_column));
  if (it == row.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace zelt::sync
