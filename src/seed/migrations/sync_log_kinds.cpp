/*
 * Reads the stored definition of sync_log and, if its CHECK lacks the new kind, copies the rows
 * into a new table that takes over the name. The batch carries its own BEGIN and COMMIT, and the
 * copy needs space_id to exist in the old table.
 */
#include "seed/migrations/sync_log_kinds.h"

#include "seed/migrations/table_rebuild.h"
#include "seed/sql_batch.h"

namespace zelt::migrations {

namespace {

// The definition must keep the text 'sync' (with its quotes): the next start
// reads it to decide that nothing is left to do.
constexpr std::string_view kRebuild = R"(BEGIN;
CREATE TABLE sync_log_new (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL CHECK (kind IN ('export', 'import', 'sync')),
  path TEXT,
  peer_machine TEXT,
  report_json TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  space_id TEXT
);
INSERT INTO sync_log_new (id, kind, path, peer_machine, report_json, created_at, space_id)
  SELECT id, kind, path, peer_machine, report_json, created_at, space_id FROM sync_log;
DROP TABLE sync_log;
ALTER TABLE sync_log_new RENAME TO sync_log;
CREATE INDEX IF NOT EXISTS idx_sync_log_created ON sync_log(created_at);
COMMIT;)";

// A missing table or a failed read gives false, so nothing is rebuilt on a guess.
bool needs_sync_kind(MigrationRun& run) {
  bool needed = false;
  run.held("Migration sync_log.kind: {}", [&](db::Connection& conn) {
    auto stored = stored_create_sql(conn, "sync_log");
    // The quotes matter: the bare word would be found in the table's own name.
    needed = stored && stored->find("'sync'") == std::string::npos;
  });
  return needed;
}

}  // namespace

void allow_sync_log_kind_sync(MigrationRun& run) {
  if (!needs_sync_kind(run)) return;
  try {
    execute_sql_batch(run.core().database(), kRebuild);
    run.info("Migration sync_log.kind: rebuilt with the 'sync' kind");
  } catch (const AppError& e) {
    // A batch that failed midway leaves its transaction open, and later steps would run inside it
    // without the ROLLBACK. If none is open, the resulting error is ignored.
    run.log(LogLevel::Warn, "Migration sync_log.kind: {}", e.message());
    (void)run.statement("ROLLBACK;");
  }
}

}  // namespace zelt::migrations
