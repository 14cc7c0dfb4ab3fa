#pragma once
// A set-up database (the seeded personal space org-1) and a repository folder
// to export into, with this computer's identity and the clock fixed.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/db/slot.h"
#include "core/files.h"
#include "core/time.h"
#include "support/test_core.h"
#include "sync/space/database_runner.h"
#include "sync/export/export_context.h"
#include "sync/tree/folder_target.h"
#include "sync/export/space_export.h"
#include "sync/tree/tree_readers.h"

namespace zelt::sync::testing_export {

namespace fs = std::filesystem;

// 2026-03-01T09:00:00.000Z
inline SystemTime fixed_time() { return SystemTime(std::chrono::milliseconds(1'772'355'600'000)); }

struct ExportFixture {
  ExportFixture() {
    t.setup();
    t.clock->set(fixed_time());
    create_dirs(repo);
    context.repository_folder = repo;
    context.space_id = "org-1";
    context.data_dir = t.data_dir;
    context.app_version = "0.3.4";
    context.machine = {"m-1", "Lab Mac", "2026-01-01T00:00:00.000Z"};
    context.track_removals = true;
    context.clock = t.clock.get();
  }

  void sql(const std::string& text) {
    db::with_database(t->database(), [&](db::Connection& c) { c.exec_batch(text); });
  }
  // Adds a column that a migration brings, unless the database has it already.
  void ensure_column(const std::string& table, const std::string& column, const std::string& declaration) {
    db::with_database(t->database(), [&](db::Connection& c) {
      auto columns = c.table_columns(table);
      if (std::find(columns.begin(), columns.end(), column) == columns.end())
        c.exec_batch("ALTER TABLE " + table + " ADD COLUMN " + column + " " + declaration);
    });
  }
  std::optional<std::int64_t> query_int(const std::string& text) {
    return db::with_database(t->database(), [&](db::Connection& c) { return c.query_int(text); });
  }

  ExportReport run() { return run(target); }
  ExportReport run(ExportTarget& into) {
    DatabaseRunner runner(t->database());
    return export_space(runner, into, context);
  }

  std::vector<std::string> tree() const { return list_files_recursive(repo); }
  bool has(const std::string& rel) const { return fs::exists(fs::symlink_status(repo / rel)); }
  std::string file(const std::string& rel) const { return read_file_or_throw(repo / rel); }
  // Beside the repository folder, as a sync folder keeps it.
  fs::path marks_file() const { return dir / "export-marks"; }

  // Every file of the tree with its modification time and inode, to see what a
  // run wrote.
  std::map<std::string, std::pair<std::int64_t, ino_t>> snapshot() const {
    std::map<std::string, std::pair<std::int64_t, ino_t>> out;
    for (const auto& rel : tree()) {
      struct stat st {};
      ::lstat((repo / rel).c_str(), &st);
      out[rel] = {static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec, st.st_ino};
    }
    return out;
  }

  zelt::testing::TestCore t;
  zelt::testing::TempDir dir;
  fs::path repo = dir / "repo";
  FolderTarget target{repo};
  ExportContext context;
};

}  // namespace zelt::sync::testing_export
