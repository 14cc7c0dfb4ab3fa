#include "seed/setup.h"

#include "core/error.h"
#include "core/files.h"

namespace zelt {

void setup_app(Core& core) {
  auto dir = resolve_app_data_dir(core);
  create_dirs(dir);
  auto path = dir / "zelt.db";
  auto conn = db::Connection::open(path, 5000);
  conn.exec_batch("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;");
  db::DatabaseGuard guard(core.database());
  guard.install(std::move(conn));
}

}  // namespace zelt
