#pragma once
// What one git sync did, and its two JSON forms: written directly (command
// answers) its members keep their declared order; as a JSON value (the sync
// log) every object's members come in byte order of their names.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "git_sync/run/host_members_report.h"
#include "sync/space/sync_reports.h"

namespace zelt::git_sync {

// The host's member listing of a team space as the report shows it:
// `listed`, `stale`, `my_role`, `my_login`.
using HostMembersSummary = HostMembersReport;

struct SyncRunReport {
  std::string mode;        // wire name of the requested mode, also when a push was promoted
  std::string started_at;  // now_iso when the run began
  bool fetched = false;    // a fetch ran and the remote has the branch
  std::string merged = "none";  // "none", "fast-forward" or "merge"
  std::uint64_t conflicts_resolved = 0;
  std::optional<sync::ImportReport> import_report;  // "import"
  std::optional<sync::ExportReport> export_report;  // "export"
  bool committed = false;
  std::optional<std::string> commit;  // the export's commit, 40 lowercase hex digits
  bool pushed = false;
  // The push went through only after merging another computer's commits,
  // which wait for the next import.
  bool pull_recommended = false;
  std::vector<std::string> warnings;
  std::uint64_t duration_ms = 0;
  std::optional<HostMembersSummary> host_members;  // left out of the JSON when absent
};

// Declared order: mode, started_at, fetched, merged, conflicts_resolved,
// import, export, committed, commit, pushed, pull_recommended, warnings,
// duration_ms, then host_members when there is a summary.
Json run_report_declared_json(const SyncRunReport& report);
// Compact text of the declared form.
std::string write_run_report_json(const SyncRunReport& report);
// The JSON value: members of every object in byte order of their names.
Json run_report_to_json(const SyncRunReport& report);

}  // namespace zelt::git_sync
