#pragma once
// One computer of a sync: a set-up data directory with the seeded personal
// space org-1 and its own machine identity, that exports the space into a
// folder and imports a folder another computer exported, as the git sync run
// does (checks, files, then the apply step), or exchanges bundle files through
// the bundle commands' bodies.
#include <filesystem>
#include <optional>
#include <string>

#include "commands/sync/bundle.h"
#include "core/db/slot.h"
#include "sync/space/database_runner.h"
#include "sync/export/export_context.h"
#include "sync/import/file_import.h"
#include "sync/tree/folder_target.h"
#include "sync/import/import_apply.h"
#include "sync/import/import_checks.h"
#include "sync/export/space_export.h"
#include "support/test_core.h"
#include "sync/space/sync_states.h"
#include "sync/tables/row_access.h"
#include "sync/tables/synced_tables.h"

namespace zelt::sync::testing_sync {

// 2026-03-01T09:00:00.000Z
inline SystemTime start_time() { return SystemTime(std::chrono::milliseconds(1'772'355'600'000)); }

struct Computer {
  explicit Computer(std::string id, std::string space = "org-1") : machine_id(std::move(id)), space_id(std::move(space)) {
    t.setup();
    t.clock->set(start_time());
  }

  void sql(const std::string& text) {
    db::with_database(t->database(), [&](db::Connection& c) { c.exec_batch(text); });
  }
  std::optional<std::int64_t> query_int(const std::string& text) {
    return db::with_database(t->database(), [&](db::Connection& c) { return c.query_int(text); });
  }
  std::optional<std::string> query_text(const std::string& text) {
    return db::with_database(t->database(), [&](db::Connection& c) { return c.query_text(text); });
  }

  MachineIdentity identity() const { return {machine_id, "Computer " + machine_id, "2026-01-01T00:00:00.000Z"}; }

  ExportReport export_to(const std::filesystem::path& folder) {
    ExportContext context;
    context.repository_folder = folder;
    context.space_id = space_id;
    context.data_dir = t.data_dir;
    context.app_version = "0.3.4";
    context.machine = identity();
    context.track_removals = true;
    context.clock = t.clock.get();
    FolderTarget target(folder);
    DatabaseRunner runner(t->database());
    return export_space(runner, target, context);
  }

  ImportContext import_context() const {
    ImportContext context;
    context.space_id = space_id;
    context.machine_id = machine_id;
    context.data_dir = t.data_dir;
    context.app_version = "0.3.4";
    context.repository = true;
    context.signed_in = get_context_org(*t.core);
    context.clock = t.clock.get();
    return context;
  }

  ImportReport import_from(const std::filesystem::path& folder) {
    const auto context = import_context();
    auto report = check_import_source(folder, context);
    import_bundle_files(folder, context, report);
    db::with_database(t->database(), [&](db::Connection& c) {
      import_workspace_files(c, folder, context, report.bundle.machine_name, report);
      apply_import(c, folder, context, report.bundle.machine_id, report);
    });
    return report;
  }

  // The bundle commands read this computer's identity from its data directory.
  ExportReport export_bundle(const std::filesystem::path& file) {
    write_machine_identity(t.data_dir, identity());
    return write_sync_bundle(*t, t.data_dir, {space_id, file.string()});
  }
  ImportReport import_bundle(const std::filesystem::path& file) {
    write_machine_identity(t.data_dir, identity());
    return read_sync_bundle(*t, t.data_dir, {space_id, file.string()});
  }

  zelt::testing::TestCore t;
  std::string machine_id;
  std::string space_id;
};

// The computer's node as the sync reads it, or null when it has none.
inline Json node_row(Computer& computer, const std::string& id) {
  return db::with_database(computer.t->database(), [&](db::Connection& c) {
    return read_row_json(c, *find_synced_table("kb_nodes"), Json{{"id", id}}).value_or(Json());
  });
}

}  // namespace zelt::sync::testing_sync
