/*
 * Turns a membership change into JSON and hands it to the core's event sink under the name the
 * caller gives.
 */
#include "team/membership_event.h"

#include "core/core.h"

namespace zelt::team {

Json MembershipEvent::to_json() const {
  Json out = Json::object();
  out["space_id"] = space_id;
  out["person"] = person;
  out["at"] = at;
  out["shared_computer"] = shared_computer;
  return out;
}

void emit_membership_event(Core& core, std::string_view name, const MembershipEvent& event) {
  core.events().emit(name, event.to_json());
}

}  // namespace zelt::team
