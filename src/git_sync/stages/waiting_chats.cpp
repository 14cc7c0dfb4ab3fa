/*
 * Walks the record files of the chat tables in a sync tree and counts those that refer to
 * something the database lacks.
 */
#include "git_sync/stages/waiting_chats.h"

#include <string>

#include "sync/import/chat_placement.h"
#include "sync/tables/synced_tables.h"
#include "sync/tree/record_files.h"

namespace zelt::git_sync {

std::uint64_t count_waiting_chat_records(const sync::SyncTree& tree, db::Connection& conn) {
  std::uint64_t count = 0;
  for (const sync::SyncedTable& table : sync::synced_tables()) {
    if (!table.chat_table) continue;
    for (const std::string& path : sync::list_files_under(tree, "records/" + std::string(table.table))) {
      // Reading stands outside the try, so a failed read ends the count with an error while a
      // malformed record is passed over.
      const std::string text = sync::read_text_under(tree, path);
      sync::Record record;
      try {
        record = sync::parse_record_json(text);
      } catch (const std::exception&) {
        continue;
      }
      if (sync::find_missing_chat_reference(conn, tree, table.table, record.row)) ++count;
    }
  }
  return count;
}

}  // namespace zelt::git_sync
