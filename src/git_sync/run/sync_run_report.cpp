/*
 * Writes a run's report as JSON from a single builder in declared order. The text form dumps that
 * object as it is, while the value form sorts its keys, so a field added to the builder reaches
 * both.
 */
#include "git_sync/run/sync_run_report.h"

namespace zelt::git_sync {

Json run_report_declared_json(const SyncRunReport& r) {
  Json out = Json::object();
  out["mode"] = r.mode;
  out["started_at"] = r.started_at;
  out["fetched"] = r.fetched;
  out["merged"] = r.merged;
  out["conflicts_resolved"] = r.conflicts_resolved;
  // An absent import, export or commit keeps its key with null; host_members alone loses its key.
  out["import"] = r.import_report ? sync::import_report_declared_json(*r.import_report) : Json(nullptr);
  out["export"] = r.export_report ? sync::export_report_declared_json(*r.export_report) : Json(nullptr);
  out["committed"] = r.committed;
  out["commit"] = r.commit ? Json(*r.commit) : Json(nullptr);
  out["pushed"] = r.pushed;
  out["pull_recommended"] = r.pull_recommended;
  out["warnings"] = r.warnings;
  out["duration_ms"] = r.duration_ms;
  if (r.host_members) out["host_members"] = host_members_report_json(*r.host_members);
  return out;
}

std::string write_run_report_json(const SyncRunReport& report) {
  return dump_compact(run_report_declared_json(report));
}

Json run_report_to_json(const SyncRunReport& report) { return sort_keys(run_report_declared_json(report)); }

}  // namespace zelt::git_sync
