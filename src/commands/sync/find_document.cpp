/*
 * Looks for a document by its content hash, first in the local database and then in the space's
 * repository folder on disk. A local hit does not end the search: the answer carries both "local",
 * a match or null, and "remote", a list that may be empty. The database guard covers the local
 * lookup only, so it is not held while the repository is read.
 */
#include "commands/sync/find_document.h"

#include <sys/stat.h>

#include "core/blocking_work.h"
#include "core/db/slot.h"
#include "core/error.h"
#include "core/utf8_text.h"
#include "git_sync/sync_dirs.h"
#include "sync/history/document_matches.h"
#include "sync/space/machine_identity.h"
#include "sync/space/own_space.h"

namespace zelt {

namespace {

namespace fs = std::filesystem;

// The repository to look in; none for a space that is not the person's.
std::optional<fs::path> repository_to_search(Core& core, const fs::path& data_dir,
                                             const std::optional<std::string>& space_id) {
  if (!space_id) return git_sync::personal_sync_dir(data_dir) / git_sync::kRepoFolder;
  // A refused space gives no repository instead of an error, so the command still answers, with an
  // empty remote list.
  try {
    sync::ensure_own_space(core, *space_id);
  } catch (const AppError&) {
    return std::nullopt;
  }
  return git_sync::resolve_space_sync_dir(core, data_dir, *space_id).dir / git_sync::kRepoFolder;
}

// False for a path that is missing or cannot be read; stat follows symbolic links, so a link to a
// folder counts as one.
bool is_folder(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

namespace commands {

Json sync_find_document_by_hash(CallContext& ctx) {
  auto args = ctx.args<FindByHashArgs>();
  Core& core = ctx.core();
  const auto data_dir = resolve_app_data_dir(core);
  const std::string hash(trim_white_space(args.hash));
  if (hash.empty()) throw AppError::other("hash is required");
  std::optional<std::string> space_id = args.org_id;
  // An empty id is turned into an absent one here, so the local lookup and repository_to_search
  // both see a single form of "no space".
  if (space_id && space_id->empty()) space_id.reset();

  return run_blocking_work(core, "The search did not run", [&] {
    std::optional<sync::DocumentMatch> local;
    {
      db::DatabaseGuard guard(core.database());
      local = sync::find_local_document_by_hash(guard.conn(), hash, space_id);
    }
    // This computer's own id is needed to drop the documents it wrote into the repository itself,
    // which leaves those of other computers.
    const auto machine = sync::load_machine_identity(core, data_dir);
    Json remote = Json::array();
    if (auto repository = repository_to_search(core, data_dir, space_id); repository && is_folder(*repository)) {
      for (const auto& match : sync::match_documents_by_hash(*repository, hash))
        if (match.machine_id != machine.id) remote.push_back(match.to_json());
    }
    Json out = Json::object();
    out["local"] = local ? local->to_json() : Json(nullptr);
    out["remote"] = std::move(remote);
    return out;
  });
}

}  // namespace commands

}  // namespace zelt
