#include "git_sync/run/run_import.h"

#include <memory>

#include "core/core.h"
#include "git_sync/repository/base_commit.h"
#include "git_sync/repository/commit_reader.h"
#include "sync/import/file_import.h"
#include "sync/import/import_apply.h"
#include "sync/import/import_checks.h"
#include "sync/import/incoming_changes.h"
#include "sync/space/sync_states.h"

namespace zelt::git_sync {

namespace {

// The reader of the base commit's files; none without a base, or when the
// base commit is not in the repository (the import then has no base).
sync::BaseReader base_reader_of(const GitSyncRequest& request, const std::filesystem::path& workdir) {
  const auto base = read_base_commit(request.sync_folder.dir);
  if (!base) return {};
  auto reader = open_import_base(workdir, *base);
  if (!reader) return {};
  return as_base_reader(std::make_shared<const CommitReader>(std::move(*reader)));
}

}  // namespace

sync::ImportReport import_working_tree(Core& core, const GitSyncRequest& request,
                                       const std::filesystem::path& workdir) {
  sync::ImportContext context;
  context.space_id = request.space_id;
  context.machine_id = request.machine.id;
  context.data_dir = request.app_data_dir;
  context.app_version = request.app_version;
  context.progress = request.progress;
  context.base_reader = base_reader_of(request, workdir);
  context.repository = true;
  context.signed_in = sync::get_context_org(core);
  context.clock = &core.clock();

  const sync::SyncTree tree(workdir);
  sync::DatabaseRunner database = request.database;
  auto report = sync::check_import_source(tree, context);
  // The listing of the run's changes: deletions and workspace files before the
  // files arrive, the records from the import's own plans.
  sync::RecordChangeRows changes(tree, context);
  database([&](db::Connection& conn) { sync::list_incoming_deletions_and_files(conn, tree, context, changes); });
  sync::import_bundle_files(workdir, context, report);
  database([&](db::Connection& conn) {
    sync::import_workspace_files(conn, workdir, context, report.bundle.machine_name, report);
  });
  database([&](db::Connection& conn) {
    sync::apply_import(conn, tree, context, report.bundle.machine_id, report, &changes);
  });
  sync::summarize_changes(std::move(changes.changes()), report);
  return report;
}

}  // namespace zelt::git_sync
