/*
 * Builds the text that identifies a JSON row of a synced table, and reads the text that dates it,
 * each giving nothing when the row cannot supply it.
 */
#include "sync/record_key.h"

namespace zelt::sync {

std::optional<std::string> record_key(const SyncedTable& table, const Json& row) {
  if (!row.is_object()) return std::nullopt;
  std::string key;
  bool first = true;
  for (auto column : table.key_columns) {
    auto it = row.find(std::string(column));
    if (it == row.end() || it->is_null()) return std::nullopt;
    if (!first) key += '|';
    first = false;
    // Strings go in raw and other values as compact JSON: "a" and 5 give a|5.
    key += it->is_string() ? it->get_ref<const std::string&>() : dump_compact(*it);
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
