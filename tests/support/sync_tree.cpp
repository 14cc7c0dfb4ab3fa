/*
 * Writes the files of a sync tree one at a time under a temporary folder. The record, tombstone
 * and restore methods build the envelope and its path with the sync code's own functions, then
 * hand both to put, which makes the folders and writes the text. Calls are independent of each
 * other, and times and machine names go in as given.
 */
#include "support/sync_tree.h"

#include <fmt/format.h>

#include "core/files.h"
#include "sync/tables/file_names.h"
#include "sync/tree/record_files.h"
#include "sync/tables/record_key.h"
#include "sync/tables/synced_tables.h"

namespace zelt::testing {

void SyncTreeBuilder::put(std::string_view rel, std::string_view text) {
  // `rel` must be relative: joining an absolute path would replace the root and write outside the
  // folder.
  const auto path = dir_.path() / std::string(rel);
  create_dirs(path.parent_path());
  write_file_atomic(path, text);
}

std::string SyncTreeBuilder::record(std::string_view table, const Json& row, std::string_view machine) {
  const auto* descriptor = sync::find_synced_table(table);
  if (!descriptor) throw std::invalid_argument(fmt::format("{} is not synced", table));
  // A row that yields no key gets an empty id and is still written.
  const auto id = sync::record_key(*descriptor, row).value_or("");
  const auto rel = sync::record_file_path(table, id);
  put(rel, sync::write_record_json(
               sync::Record{std::string(table), id, sync::record_stamp(*descriptor, row), std::string(machine), row}));
  return rel;
}

std::string SyncTreeBuilder::record_as(std::string_view table, std::string_view file_id, std::string_view named_table,
                                       std::string_view id, const std::optional<std::string>& ts, const Json& row) {
  // The path is put together from the arguments, so it can disagree with the envelope: table "a",
  // file id "1", named table "b" and id "2" give records/a/1.json that claims to be record 2 of b.
  const auto rel = fmt::format("records/{}/{}.json", table, file_id);
  put(rel, sync::write_record_json(sync::Record{std::string(named_table), std::string(id), ts, "m-there", row}));
  return rel;
}

void SyncTreeBuilder::tombstone(std::string_view table, std::string_view id, std::string_view deleted_at,
                                std::string_view machine) {
  put(sync::tombstone_file_path(table, id),
      sync::write_tombstone_json(
          sync::Tombstone{std::string(table), std::string(id), std::string(deleted_at), std::string(machine)}));
}

void SyncTreeBuilder::restore(std::string_view table, std::string_view id, std::string_view restored_at,
                              std::string_view machine) {
  put(sync::restore_file_path(table, id),
      sync::write_restore_json(
          sync::RestoreFile{std::string(table), std::string(id), std::string(restored_at), std::string(machine)}));
}

}  // namespace zelt::testing
