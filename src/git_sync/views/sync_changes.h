#pragma once
// What a sync of a space would do, told before it runs: the changes waiting in
// its repository's working tree to come in, this computer's changes that would
// go out, and the commit the local repository stands on. Reads only: no
// fetch, no merge, no export.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/db/connection.h"
#include "core/json.h"
#include "core/seams.h"
#include "sync/export/export_context.h"
#include "sync/space/change_vocabulary.h"
#include "sync/space/machine_identity.h"

namespace zelt::git_sync {

struct SyncChanges {
  sync::ChangeList incoming;  // empty until the working tree holds a manifest.json
  sync::ChangeList outgoing;
  std::optional<std::string> head;        // HEAD's first 10 hexadecimal digits
  std::optional<std::string> fetched_at;  // HEAD's commit time
};

struct SyncChangesRequest {
  std::filesystem::path data_dir;
  std::filesystem::path sync_dir;
  std::string space_id;
  sync::SyncInclude include;
  sync::MachineIdentity machine;
  std::string app_version;
  const platform::Clock* clock = nullptr;
};

// The caller holds the database guard. A missing or broken repository is no
// failure; the listers' failures are.
SyncChanges read_sync_changes(db::Connection& conn, const SyncChangesRequest& request);

// {"incoming","outgoing","head","fetched_at"} in this order.
Json sync_changes_json(const SyncChanges& changes);

}  // namespace zelt::git_sync
