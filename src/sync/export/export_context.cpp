/*
 * Decides by a table's name whether the include flags let it travel, and reads an export's time
 * from its clock.
 */
#include "sync/export/export_context.h"

namespace zelt::sync {

bool table_in_sync(std::string_view table, const SyncInclude& include) {
  // Tested before the prefix, which this name also has; otherwise the attachments flag would be
  // ignored.
  if (table == "chat_attachments") return include.chats && include.attachments;
  if (table.substr(0, 5) == "chat_") return include.chats;
  return true;
}

SystemTime export_now(const ExportContext& context) {
  return context.clock ? context.clock->now() : std::chrono::system_clock::now();
}

}  // namespace zelt::sync
