#pragma once
// What every migration step needs: single statements that take the database
// guard for themselves, steps that hold it across statements, and their log lines.
#include <initializer_list>
#include <optional>
#include <string_view>

#include "core/core.h"
#include "core/error.h"
#include "seed/log_targets.h"

namespace zelt::migrations {

class MigrationRun {
 public:
  explicit MigrationRun(Core& core) : core_(core) {}

  Core& core() { return core_; }

  // Runs one statement under its own hold of the guard; gives its error, if any.
  std::optional<AppError> statement(std::string_view sql);
  // A statement whose failure is logged with `message` (one placeholder: SQLite's message).
  void logged(std::string_view sql, std::string_view message, LogLevel level = LogLevel::Warn);
  // A statement whose failure is of no interest.
  void silent(std::string_view sql);

  // ALTER TABLE … ADD COLUMN statements, one by one. A column that is there
  // already is no failure; any other is logged with `message`, whose one
  // placeholder takes SQLite's message.
  void add_columns(std::initializer_list<std::string_view> statements, std::string_view message);
  // The same, with a message of two placeholders: the statement and SQLite's message.
  void add_columns_naming_each(std::initializer_list<std::string_view> statements, std::string_view message);

  // Runs `f(conn)` under one hold of the guard. An AppError it throws is logged
  // with `message` once the guard is released; gives whether `f` finished.
  template <class F>
  bool held(std::string_view message, F&& f, LogLevel level = LogLevel::Warn) {
    try {
      db::DatabaseGuard guard(core_.database());
      f(guard.conn());
      return true;
    } catch (const AppError& e) {
      log(level, message, e.message());
      return false;
    }
  }

  // A line under the seed target; `message` takes `detail` in its one placeholder.
  void log(LogLevel level, std::string_view message, std::string_view detail);
  void info(std::string_view text) { core_.log().log(LogLevel::Info, log_target::kSeed, text); }

 private:
  Core& core_;
};

// True when an ADD COLUMN failed only because the column exists.
bool is_column_present_error(const AppError& error);

}  // namespace zelt::migrations
