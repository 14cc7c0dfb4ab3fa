#include "git_sync/card/repository_overview.h"

#include "core/core.h"
#include "core/db/slot.h"
#include "core/error.h"
#include "git_sync/card/config_view.h"
#include "git_sync/commit_author.h"
#include "git_sync/connect/repository_contents.h"
#include "git_sync/folder_size.h"
#include "git_sync/git_config.h"
#include "git_sync/git_library.h"
#include "git_sync/sync_dirs.h"
#include "sync/history/sync_log.h"
#include "sync/space/machine_identity.h"

namespace zelt::git_sync {

namespace {

Json machines_json(const std::vector<RepositoryMachine>& machines) {
  Json list = Json::array();
  for (const auto& m : machines)
    list.push_back(Json{{"id", m.id}, {"name", m.name}, {"app_version", m.app_version}, {"last_export", m.last_export}});
  return list;
}

// The newest "sync" row among the newest rows of the log; null when none is.
Json last_sync_json(Core& core, std::string_view space_id) {
  const auto rows = db::with_database(core.database(), [&](db::Connection& conn) {
    return list_sync_log(conn, space_id, kOverviewLogRows);
  });
  for (const auto& row : rows)
    if (row.kind == "sync") return sync_log_entry_json(row);
  return nullptr;
}

// The first 10 hex digits of the commit HEAD stands on; null when the folder
// is no repository or HEAD names no commit.
Json head_json(const std::filesystem::path& repo_dir) {
  try {
    ensure_git_library();
    const auto repo = open_repository(repo_dir);
    const auto head = head_commit_id(repo.get());
    if (!head) return nullptr;
    return oid_text(*head).substr(0, 10);
  } catch (const AppError&) {
    return nullptr;
  }
}

}  // namespace

Json read_repository_overview(Core& core, const std::filesystem::path& data_dir,
                              const std::filesystem::path& sync_dir, std::string_view space_id) {
  auto config = load_git_config(sync_dir);
  const auto repo_dir = sync_dir / kRepoFolder;
  const bool has_token = has_token_for(core, data_dir, config);
  const auto machine = sync::load_machine_identity(core, data_dir);
  // A blank author shows as the sync commits it, so the editor shows what is used.
  if (config) fill_blank_commit_author(*config, machine, core.config().hosts.author_mail_domain);
  const auto machines = config ? read_repository_machines(repo_dir) : std::vector<RepositoryMachine>{};
  Json last = last_sync_json(core, space_id);
  const std::uint64_t repo_bytes = config ? repository_folder_size(repo_dir) : 0;

  Json j;
  j["config"] = git_config_json(config);
  j["has_token"] = has_token;
  j["machine"] = machine.to_json();
  j["machines"] = machines_json(machines);
  j["last"] = std::move(last);
  j["repo_bytes"] = repo_bytes;
  j["head"] = head_json(repo_dir);
  return j;
}

}  // namespace zelt::git_sync
