#include "seed/setup.h"

#include "core/error.h"
#include "core/files.h"
#include "seed/embedded_sql.h"
#include "seed/full_text.h"
#include "seed/janitor.h"
#include "seed/log_file.h"
#include "seed/log_targets.h"
#include "seed/migrations.h"
#include "seed/schema_drift.h"
#include "seed/seed_data.h"
#include "seed/tombstone_triggers.h"

namespace zelt {

namespace {

// Opens zelt.db, runs the connection pragmas and puts the connection into the slot.
void open_database(Core& core, const std::filesystem::path& path) {
  auto conn = db::Connection::open(path, 5000);
  conn.exec_batch("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;");
  {
    db::DatabaseGuard guard(core.database());
    guard.install(std::move(conn));
    core.log().info(log_target::kDb, "SQLite initialized at {}", path_text(path));
  }
  core.log().info(log_target::kSetup, "Zelt initialized. DB path: {}", path_text(path));
}

// The script's hundred-odd statements commit together: each on its own would
// wait for the disk, which on a fresh data folder was most of the set-up's time.
void create_schema(Core& core) {
  try {
    db::DatabaseGuard guard(core.database());
    db::Transaction tx(guard.conn());
    guard.conn().exec_batch(embedded::sql_schema());
    tx.commit();
  } catch (const AppError& e) {
    core.log().error(log_target::kSeed, "Schema creation failed: {}", e.message());
    throw;
  }
  core.log().info(log_target::kSeed, "Database schema ensured (all tables created)");
}

void ensure_tombstone_triggers(Core& core) {
  db::DatabaseGuard guard(core.database());
  db::Transaction tx(guard.conn());
  create_tombstone_triggers(guard.conn());
  tx.commit();
}

void clean_attachments(Core& core, const std::filesystem::path& dir) {
  try {
    clean_orphan_attachments(core, dir);
  } catch (const AppError& e) {
    core.log().warn(log_target::kSeed, "Attachment disk cleanup failed (non-fatal): {}", e.display());
  }
}

}  // namespace

void setup_app(Core& core) {
  const auto dir = resolve_app_data_dir(core);
  create_dirs(dir);
  register_log_file(core, dir);
  open_database(core, dir / "zelt.db");
  create_schema(core);
  ensure_tombstone_triggers(core);
  repair_schema_drift(core, embedded::sql_schema());
  load_seed_data(core, dir);
  ensure_full_text_indexes(core);
  run_migrations(core);
  clean_attachments(core, dir);
}

}  // namespace zelt
