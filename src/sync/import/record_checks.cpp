/*
 * Parses a record file's text and accepts it only when it names the given table and the key built
 * from its row equals its id. The first failing check yields a warning instead of the record.
 */
#include "sync/import/record_checks.h"

#include <fmt/format.h>

#include "sync/tables/record_key.h"

namespace zelt::sync {

CheckedRecord check_record_file(std::string_view path, std::string_view text, const SyncedTable& table) {
  Record record;
  try {
    record = parse_record_json(text);
  } catch (const std::exception& e) {
    return {std::nullopt, fmt::format("Unreadable record {}: {}", path, e.what())};
  }
  if (record.table != table.table)
    return {std::nullopt, fmt::format("Record {} names table {}, expected {}", path, record.table, table.table)};
  // A row that gives no key at all is refused like one whose key differs.
  auto key = record_key(table, record.row);
  if (!key || *key != record.id)
    return {std::nullopt, fmt::format("Record {} has a key that does not match its id", path)};
  return {std::move(record), {}};
}

bool is_record_file_name(std::string_view path) { return path.size() >= 5 && path.ends_with(".json"); }

}  // namespace zelt::sync
