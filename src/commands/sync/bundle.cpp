/*
 * Exports a space to a bundle file and imports one back. Both commands run check_space_call first
 * and then do the long work through run_blocking_work. An export holds the sync lock while
 * export_space fills a zip target, which is finished last. An import holds its own process-wide
 * mutex, unpacks into a temporary folder, checks what came out, and only then brings in the files
 * and the database rows. Each direction also writes a row to the sync log, with its report as
 * JSON.
 */
#include "commands/sync/bundle.h"

#include <mutex>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "core/blocking_work.h"
#include "core/error.h"
#include "core/files.h"
#include "core/ids.h"
#include "core/utf8_text.h"
#include "sync/tree/bundle_unpack.h"
#include "sync/space/database_runner.h"
#include "sync/export/export_context.h"
#include "sync/import/file_import.h"
#include "sync/import/import_apply.h"
#include "sync/import/import_checks.h"
#include "sync/import/import_context.h"
#include "sync/import/skipped_parts.h"
#include "sync/space/machine_identity.h"
#include "sync/space/own_space.h"
#include "sync/space/progress.h"
#include "sync/export/space_export.h"
#include "sync/space/sync_lock.h"
#include "sync/space/sync_states.h"
#include "sync/history/sync_log.h"
#include "sync/tree/zip_target.h"

namespace zelt {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kImportFolderPrefix = "import-";

// One import at a time in the process: each one clears the leftovers of earlier
// imports, which must never be the folder of one still running.
struct BundleImports {
  std::mutex running;
};

// Removes a temporary import folder with everything in it when it goes away.
class ImportFolder {
 public:
  // The folder is made here, so an object that exists has a folder on disk; copying is ruled out
  // because two owners would remove the same path.
  explicit ImportFolder(fs::path path) : path_(std::move(path)) { create_dirs(path_); }
  ~ImportFolder() {
    // The error code form is used because a destructor must not throw, least of all while an
    // import's own error is on its way up.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ImportFolder(const ImportFolder&) = delete;
  ImportFolder& operator=(const ImportFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Clears folders that an import could not remove itself, for instance because the process was
// killed. It may run only while the import mutex is held, as it cannot tell a leftover from a
// folder in use.
void remove_leftover_import_folders(const fs::path& sync_dir) {
  std::error_code ec;
  fs::directory_iterator it(sync_dir, ec);
  // Before the first import the sync folder may not exist; then there is nothing to clear.
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    // Other entries of the sync folder stay: "import-1" is removed, "state" is not.
    if (!it->path().filename().string().starts_with(kImportFolderPrefix)) continue;
    std::error_code ignored;
    // A leftover that cannot be removed does not stop the new import, whose folder has a name of
    // its own.
    fs::remove_all(it->path(), ignored);
  }
}

// The checks both commands start with, in their order.
fs::path check_space_call(Core& core, const std::string& org_id) {
  auto data_dir = resolve_app_data_dir(core);
  // An id of nothing but white space counts as missing too, and is refused before the space is
  // looked up.
  if (trim_white_space(org_id).empty()) throw AppError::other("No organization is signed in");
  sync::ensure_own_space(core, org_id);
  return data_dir;
}

sync::ExportContext bundle_export_context(Core& core, const fs::path& data_dir, const std::string& space_id,
                                          sync::MachineIdentity machine) {
  sync::ExportContext context;
  context.space_id = space_id;
  context.data_dir = data_dir;
  context.app_version = core.config().version;
  context.progress = sync::progress_to_events(core.events());
  context.part_threshold = sync::kPartThreshold;
  context.machine = std::move(machine);
  context.include = sync::SyncInclude{true, true, true};
  context.track_removals = false;
  context.fresh_start = false;
  context.record_bookkeeping = false;
  // Borrowed from the core, so the context must not outlive it.
  context.clock = &core.clock();
  return context;
}

}  // namespace

sync::ExportReport write_sync_bundle(Core& core, const fs::path& data_dir, const ExportBundleArgs& args) {
  // Made by a lambda called on the spot, so the error can be reworded while the guard itself lives
  // to the end of the function, past the finishing of the file.
  auto lock = [&] {
    try {
      return sync::wait_for_sync_lock(core);
    } catch (const AppError&) {
      throw AppError::other("A sync is running. Export again in a moment.");
    }
  }();
  const auto context = bundle_export_context(core, data_dir, args.org_id, sync::load_machine_identity(core, data_dir));
  const fs::path dest = args.dest_path;
  // A bare name such as "space.zip" has no parent folder to make.
  if (dest.has_parent_path()) create_dirs(dest.parent_path());
  // The bundle replaces a file of that name only once it is whole: a failed
  // or killed export leaves the earlier one as it was.
  sync::ZipTarget target(dest);
  sync::DatabaseRunner runner(core.database());
  auto report = sync::export_space(runner, target, context, [&](db::Connection& conn, const sync::ExportReport& r) {
    insert_sync_log(core, conn, args.org_id, "export", args.dest_path, std::nullopt, sync::export_report_to_json(r));
  });
  // Reached only when export_space did not throw, so an export that failed halfway never takes the
  // final name.
  target.finish();
  return report;
}

sync::ImportReport read_sync_bundle(Core& core, const fs::path& data_dir, const ImportBundleArgs& args) {
  const auto machine = sync::load_machine_identity(core, data_dir);
  const fs::path source = args.src_path;
  std::error_code ec;
  // With the error code, a path that cannot be examined gives false and ends as "not found" too,
  // instead of as a filesystem exception; a folder is refused the same way.
  if (!fs::is_regular_file(source, ec)) throw AppError::not_found(fmt::format("Bundle not found: {}", args.src_path));

  // Held until the function returns. The temporary folder is declared later and so destroyed
  // earlier, which means it is gone before the next import starts its clearing.
  std::lock_guard one_at_a_time(core.state<BundleImports>().running);
  const fs::path sync_dir = data_dir / "sync";
  remove_leftover_import_folders(sync_dir);

  sync::ImportContext context;
  context.space_id = args.org_id;
  context.machine_id = machine.id;
  context.data_dir = data_dir;
  context.app_version = core.config().version;
  context.progress = sync::progress_to_events(core.events());
  context.repository = false;
  context.signed_in = sync::get_context_org(core);
  context.clock = &core.clock();

  sync::report_progress(context.progress, "unpack", 0, 1);
  sync::BundleReader reader(source);
  // The name must begin with the prefix that the clearing looks for, or a folder left by a killed
  // process would stay for good; the new id keeps it apart from a leftover that could not be
  // removed.
  ImportFolder folder(sync_dir / (std::string(kImportFolderPrefix) + new_uuid()));
  const sync::SyncTree tree = reader.unpack(folder.path());

  // The list of skipped parts is read after the unpacking. This check comes before the tree is
  // examined and before anything is imported.
  sync::refuse_skipped_manifest(reader.skipped_parts());
  auto report = sync::check_import_source(tree, context);
  // Has to follow check_import_source, which creates the report these warnings go into.
  sync::warn_of_skipped_parts(reader.skipped_parts(), report);
  sync::import_bundle_files(folder.path(), context, report);
  sync::DatabaseRunner runner(core.database());
  // The workspace files get a database call of their own, ahead of the rows, and add to the same
  // report.
  runner([&](db::Connection& conn) {
    sync::import_workspace_files(conn, folder.path(), context, report.bundle.machine_name, report);
  });
  // The log row is written after apply_import, so that the report stored with it covers the whole
  // import. It also names the machine the bundle came from, where an export leaves that empty.
  runner([&](db::Connection& conn) {
    sync::apply_import(conn, tree, context, report.bundle.machine_id, report);
    insert_sync_log(core, conn, args.org_id, "import", args.src_path, report.bundle.machine_name,
                    sync::import_report_to_json(report));
  });
  return report;
}

namespace commands {

Json sync_export_bundle(CallContext& ctx) {
  auto args = ctx.args<ExportBundleArgs>();
  Core& core = ctx.core();
  const auto data_dir = check_space_call(core, args.org_id);
  // The lambda captures by reference, which holds because the result is waited for here, while the
  // arguments and the folder path are still alive.
  auto report = run_blocking_work(core, "Export task failed", [&] { return write_sync_bundle(core, data_dir, args); });
  return sync::export_report_declared_json(report);
}

Json sync_import_bundle(CallContext& ctx) {
  auto args = ctx.args<ImportBundleArgs>();
  Core& core = ctx.core();
  const auto data_dir = check_space_call(core, args.org_id);
  auto report = run_blocking_work(core, "Import task failed", [&] { return read_sync_bundle(core, data_dir, args); });
  return sync::import_report_declared_json(report);
}

}  // namespace commands

}  // namespace zelt
