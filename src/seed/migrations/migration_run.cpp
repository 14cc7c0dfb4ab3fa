/*
 * Runs migration statements one by one and turns a thrown AppError into a value, so that a failed
 * step becomes a log line instead of ending the run. The logging, silent and column-adding methods
 * all go through statement, which has released the guard by the time they log.
 */
#include "seed/migrations/migration_run.h"

#include <fmt/format.h>

namespace zelt::migrations {

std::optional<AppError> MigrationRun::statement(std::string_view sql) {
  try {
    db::DatabaseGuard guard(core_.database());
    guard.conn().run(sql);
    return std::nullopt;
  } catch (const AppError& e) {
    return e;
  }
}

void MigrationRun::logged(std::string_view sql, std::string_view message, LogLevel level) {
  if (auto error = statement(sql)) log(level, message, error->message());
}

void MigrationRun::silent(std::string_view sql) { (void)statement(sql); }

void MigrationRun::add_columns(std::initializer_list<std::string_view> statements, std::string_view message) {
  // A failure does not end the loop, so a table that has some of the columns still gets the
  // others.
  for (auto sql : statements) {
    auto error = statement(sql);
    if (error && !is_column_present_error(*error)) log(LogLevel::Warn, message, error->message());
  }
}

void MigrationRun::add_columns_naming_each(std::initializer_list<std::string_view> statements,
                                           std::string_view message) {
  for (auto sql : statements) {
    auto error = statement(sql);
    if (error && !is_column_present_error(*error))
      core_.log().log(LogLevel::Warn, log_target::kSeed, fmt::format(fmt::runtime(message), sql, error->message()));
  }
}

void MigrationRun::log(LogLevel level, std::string_view message, std::string_view detail) {
  core_.log().log(level, log_target::kSeed, fmt::format(fmt::runtime(message), detail));
}

// SQLite gives no separate error code for this, so the message text decides. The second wording is
// also what it reports for an existing table or index.
bool is_column_present_error(const AppError& error) {
  const auto& text = error.message();
  return text.find("duplicate column") != std::string::npos || text.find("already exists") != std::string::npos;
}

}  // namespace zelt::migrations
