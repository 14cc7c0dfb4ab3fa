/*
 * Turns the report on a team's member listing into JSON, with `my_role` as null when it is unset.
 */
#include "git_sync/run/host_members_report.h"

namespace zelt::git_sync {

Json host_members_report_json(const HostMembersReport& report) {
  Json out = Json::object();
  out["listed"] = report.listed;
  out["stale"] = report.stale;
  out["my_role"] = report.my_role ? Json(*report.my_role) : Json(nullptr);
  out["my_login"] = report.my_login;
  return out;
}

}  // namespace zelt::git_sync
