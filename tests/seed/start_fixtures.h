#pragma once
// Shared by the tests of the start-up steps: databases written before the first
// start (older layouts), further starts on the same data directory, and the
// lines of a start's log.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/db/connection.h"
#include "core/files.h"
#include "platform/linux_core.h"
#include "platform/linux_paths.h"
#include "support/test_core.h"

namespace zelt::testing {

// Writes zelt.db in the data directory with `sql`, as an older version left it.
inline void write_old_database(const std::filesystem::path& data_dir, const std::string& sql) {
  create_dirs(data_dir);
  auto conn = db::Connection::open(data_dir / "zelt.db");
  conn.exec_batch(sql);
}

// Another start of the program on the same data directory.
struct NextStart {
  explicit NextStart(const std::filesystem::path& data_dir) : log(std::make_shared<CaptureSink>()) {
    CoreDeps deps;
    deps.paths = std::make_shared<platform::FixedAppPaths>(data_dir);
    core = std::make_unique<Core>(platform::with_linux_seams(std::move(deps)));
    core->log().add_sink(log);
  }
  explicit NextStart(const TestCore& first) : NextStart(first.data_dir) {}
  std::shared_ptr<CaptureSink> log;
  std::unique_ptr<Core> core;
};

inline std::vector<std::string> lines_at_or_above(const CaptureSink& log, LogLevel level) {
  std::vector<std::string> out;
  for (const auto& l : log.lines())
    if (l.level >= level) out.push_back(l.message);
  return out;
}

// Warnings and errors of the migrations (those of other set-up steps, such as a
// schema repair of an old table, are not counted).
inline std::vector<std::string> migration_problems(const CaptureSink& log) {
  std::vector<std::string> out;
  for (const auto& m : lines_at_or_above(log, LogLevel::Warn))
    if (m.starts_with("Migration") || m.starts_with("case_fts") || m.starts_with("Recently deleted"))
      out.push_back(m);
  return out;
}

template <class F>
auto with_db(Core& core, F&& f) {
  return db::with_database(core.database(), std::forward<F>(f));
}

inline std::int64_t query_int(Core& core, const std::string& sql) {
  return with_db(core, [&](db::Connection& c) { return c.query_int(sql).value_or(-1); });
}

inline std::string query_text(Core& core, const std::string& sql) {
  return with_db(core, [&](db::Connection& c) { return c.query_text(sql).value_or("<none>"); });
}

inline void run_sql(Core& core, const std::string& sql) {
  with_db(core, [&](db::Connection& c) { c.exec_batch(sql); });
}

}  // namespace zelt::testing
