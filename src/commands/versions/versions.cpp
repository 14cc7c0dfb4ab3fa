/*
 * Command bodies for record and file versions: each unpacks its arguments from the call, hands the
 * work to the sync or versions code and shapes the answer as JSON. The snapshot takes the database
 * guard itself, while the listing moves its work to the blocking pool.
 */
#include "commands/versions/versions.h"

#include "core/blocking_work.h"
#include "core/db/slot.h"
#include "sync/merge/record_versions.h"
#include "sync/space/machine_identity.h"
#include "versions/version_args.h"
#include "versions/version_content.h"
#include "versions/version_history.h"
#include "versions/version_restore.h"

namespace zelt::commands {

Json versions_snapshot_record(CallContext& ctx) {
  auto args = ctx.args<versions::SnapshotRecordArgs>();
  Core& core = ctx.core();
  // The guard must outlive the call below, which works on its connection.
  db::DatabaseGuard guard(core.database());
  return sync::snapshot_record_version(guard.conn(), core.clock(), args.org_id, args.table, args.record_id,
                                       args.reason.value_or("agent"));
}

Json versions_content(CallContext& ctx) {
  return versions::read_version_content(ctx.core(), ctx.args<versions::VersionContentArgs>());
}

Json versions_restore(CallContext& ctx) {
  versions::restore_version(ctx.core(), ctx.args<versions::VersionContentArgs>());
  return nullptr;
}

Json versions_list(CallContext& ctx) {
  auto args = ctx.args<versions::VersionsListArgs>();
  Core& core = ctx.core();
  const auto data_dir = resolve_app_data_dir(core);
  const auto machine = sync::load_machine_identity(core, data_dir);
  // Capturing by reference is sound because the call waits for the work, so these locals outlive
  // it.
  auto entries = run_blocking_work(core, "Versions task failed", [&] {
    return versions::list_versions_blocking(core, args, data_dir, machine.name);
  });
  Json out = Json::array();
  for (const auto& entry : entries) out.push_back(entry.to_json());
  return out;
}

}  // namespace zelt::commands
