/*
 * Looks up one record in two other trees during an import: its row in the base tree, and a
 * deletion in the incoming tree weighed against the local row. A missing or unparsable file is an
 * ordinary no here.
 */
#include "sync/tree/record_reads.h"

#include "core/error.h"
#include "sync/tree/record_files.h"
#include "sync/tables/record_key.h"
#include "sync/tables/row_access.h"
#include "sync/tables/timestamps.h"
#include "sync/tree/tree_readers.h"

namespace zelt::sync {

std::optional<Json> read_record_file(const BaseReader& base, const SyncedTable& table, std::string_view record_id) {
  if (!base) return std::nullopt;
  auto text = base(record_file_path(table.table, record_id));
  if (!text) return std::nullopt;
  try {
    return parse_record_json(*text).row;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool read_tombstone_file(const SyncTree& tree, db::Connection& conn, const SyncedTable& table,
                         std::string_view record_id) {
  Tombstone tombstone;
  try {
    tombstone = parse_tombstone_json(read_text_under(tree, tombstone_file_path(table.table, record_id)));
  } catch (const std::exception&) {
    return false;
  }
  // File names are sanitized, so the table and id inside decide; one key column is needed because
  // the lookup below builds the key from the id alone.
  if (tombstone.table != table.table || tombstone.id != record_id || table.key_columns.size() != 1) return false;
  auto local = read_row_json(conn, table, Json{{std::string(table.key_columns[0]), std::string(record_id)}});
  if (!local) return false;
  if (!table.timestamp_column) return true;
  const auto stamp = record_stamp(table, *local);
  // In milliseconds, a deletion at 5000 beats a row stamped 5000, not one stamped 5001.
  return millis_or_epoch(tombstone.deleted_at) >= (stamp ? millis_or_epoch(*stamp) : 0);
}

}  // namespace zelt::sync
