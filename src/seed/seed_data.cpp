#include "seed/seed_data.h"

#include <optional>
#include <string>

#include "core/error.h"
#include "core/files.h"
#include "core/utf8_text.h"
#include "seed/embedded_sql.h"
#include "seed/log_targets.h"
#include "seed/sql_batch.h"

namespace zelt {

namespace {

using log_target::kSeed;

bool organizations_empty(Core& core) {
  try {
    db::DatabaseGuard guard(core.database());
    auto count = guard.conn().query_int("SELECT COUNT(*) FROM organizations");
    return !count || *count <= 0;
  } catch (const AppError&) {
    return true;  // an unreadable table counts as a first run
  }
}

// The seed text, or none (logged) when seed.sql exists but cannot be read.
std::optional<std::string> seed_text(Core& core, const std::filesystem::path& data_dir) {
  const auto file = data_dir / "seed.sql";
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::string(embedded::sql_seed());
  try {
    std::string text = read_file_or_throw(file);
    // The seed is a text: bytes that are not UTF-8 would land in the database
    // as texts no reader can show.
    if (!is_valid_utf8(text)) throw AppError::io("stream did not contain valid UTF-8");
    return text;
  } catch (const AppError& e) {
    core.log().error(kSeed, "Failed to load seed data: {}", e.display());
    return std::nullopt;
  }
}

// Returns whether the seed text ran to its end.
bool run_seed(Core& core, const std::filesystem::path& data_dir) {
  if (!organizations_empty(core)) return true;
  core.log().info(kSeed, "First run detected: loading seed data...");
  auto text = seed_text(core, data_dir);
  if (!text) return true;
  try {
    execute_sql_batch(core.database(), *text);
  } catch (const AppError& e) {
    core.log().error(kSeed, "Seed data failed: {}", e.message());
    core.log().error(kSeed, "Failed to load seed data: {}", e.display());
    return false;
  }
  core.log().info(kSeed, "Seed data loaded successfully");
  return true;
}

// A seed text that stops after "PRAGMA foreign_keys = OFF;" would leave the
// checks off for the whole run, and one that stops inside its own BEGIN would
// leave every later write of the run uncommitted; neither may outlive the seed.
void restore_connection(Core& core, bool seed_succeeded) {
  try {
    db::DatabaseGuard guard(core.database());
    auto& conn = guard.conn();
    if (conn.in_transaction()) {
      const char* end = seed_succeeded ? "COMMIT" : "ROLLBACK";
      core.log().warn(kSeed, "The seed text left a transaction open; closing it with {}", end);
      conn.exec_batch(end);
    }
    conn.exec_batch("PRAGMA foreign_keys=ON;");
  } catch (const AppError& e) {
    core.log().warn(kSeed, "Could not restore the connection after the seed: {}", e.message());
  }
}

}  // namespace

void load_seed_data(Core& core, const std::filesystem::path& data_dir) {
  bool ok = run_seed(core, data_dir);
  restore_connection(core, ok);
}

}  // namespace zelt
