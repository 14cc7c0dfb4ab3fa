/*
 * Turns a leave's answer into a JSON object, with the warnings in the order they were added.
 */
#include "team/leave/leave_result.h"

namespace zelt::team {

Json LeaveResult::to_json() const {
  Json out = Json::object();
  out["space_id"] = space_id;
  out["name"] = name;
  out["warnings"] = warnings;
  out["shared_computer"] = shared_computer;
  out["confirmed"] = confirmed;
  return out;
}

}  // namespace zelt::team
