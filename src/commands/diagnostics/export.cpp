/*
 * Gathers what the support archive needs into one DiagnosticsContent and hands it to
 * write_diagnostics_archive, whose result becomes the answer. When a space is named, its sync log
 * rows are read, sanitized and rendered as JSON text first, so a database failure ends the command
 * before the archive is begun.
 */
#include "commands/diagnostics/export.h"

#include "commands/diagnostics/archive.h"
#include "commands/diagnostics/sanitize.h"
#include "core/db/slot.h"
#include "core/error.h"
#include "core/time.h"
#include "core/url.h"
#include "dispatch/records.h"
#include "platform/system_info.h"

namespace zelt {

namespace {

constexpr std::int64_t kHistoryRows = 200;

// The guard ends with this call, before the rows are sanitized or the archive is written.
std::vector<SyncLogEntry> read_history(Core& core, const std::string& space_id) {
  try {
    db::DatabaseGuard guard(core.database());
    return list_sync_log(guard.conn(), space_id, kHistoryRows);
  } catch (const AppError& e) {
    // The front end shows the database's own words here, without the kind's prefix.
    if (e.kind() == AppError::Kind::Database) throw AppError::other(e.message());
    throw;
  }
}

}  // namespace

Json sanitized_sync_history(const std::vector<SyncLogEntry>& entries) {
  Json list = Json::array();
  for (const auto& e : entries) {
    // The host stays null for a row without a path and for a path in which url_host finds none.
    std::optional<std::string> host = e.path ? url_host(*e.path) : std::nullopt;
    list.push_back(Json{{"created_at", e.created_at},
                        {"had_peer", e.peer_machine.has_value()},
                        {"host", host ? Json(*host) : Json(nullptr)},
                        {"id", e.id},
                        {"kind", e.kind},
                        {"report", sanitize_diagnostic_json(e.report)}});
  }
  return list;
}

namespace commands {

Json diagnostics_export(CallContext& ctx) {
  auto args = ctx.args<DiagnosticsArgs>();
  Core& core = ctx.core();
  DiagnosticsContent content;
  content.data_dir = resolve_app_data_dir(core);
  // One clock reading serves both the entry times and exported_at, so the two agree.
  content.stamp = core.clock().now();
  content.exported_at = format_rfc3339(content.stamp);
  content.os = platform::os_name();
  content.arch = platform::architecture();
  content.dest_path = args.dest_path;
  content.policy_json = args.policy_json;
  content.app_version = args.app_version;
  // An empty space_id counts as absent and leaves sync_log_json unset.
  if (args.space_id && !args.space_id->empty())
    content.sync_log_json = dump_pretty(sanitized_sync_history(read_history(core, *args.space_id)));
  return core.run_blocking([&] { return write_diagnostics_archive(core, content); }).to_json();
}

}  // namespace commands

}  // namespace zelt
