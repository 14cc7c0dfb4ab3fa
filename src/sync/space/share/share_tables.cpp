/*
 * Pairs each stored table with a temporary id table through one constant array, which serves both
 * the callers and the reset.
 */
#include "sync/space/share/share_tables.h"

#include <fmt/format.h>

namespace zelt::sync {

namespace {

constexpr ShareTable kShareTables[] = {
    {"equipment_registry", "share_registry"}, {"spine_slots", "share_slots"},
    {"spine_ops_log", "share_ops"},           {"knowledge_indexes", "share_kidx"},
    {"system_indexes", "share_sidx"},         {"teaching_events", "share_teach"},
    {"kb_documents", "share_docs"},           {"kb_nodes", "share_nodes"},
    {"pending_kb_links", "share_pending"},    {"investigations", "share_cases"},
};

}  // namespace

std::span<const ShareTable> share_tables() { return kShareTables; }

void reset_share_temp_tables(db::Connection& conn) {
  // IF NOT EXISTS keeps a table from an earlier selection on this connection, so the DELETE must
  // follow to drop its old ids.
  for (const auto& pair : kShareTables)
    conn.exec_batch(
        fmt::format("CREATE TEMP TABLE IF NOT EXISTS {0} (id TEXT PRIMARY KEY); DELETE FROM temp.{0};", pair.temp));
}

}  // namespace zelt::sync
