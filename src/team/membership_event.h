#pragma once
// The events that tell the page a person's membership of a team space changed
// on this computer without the page asking: "space-left" when a pending leave
// was finished, "space-back" when it was undone.
#include <string>
#include <string_view>

#include "core/json.h"

namespace zelt {
class Core;
}

namespace zelt::team {

inline constexpr std::string_view kSpaceLeftEvent = "space-left";
inline constexpr std::string_view kSpaceBackEvent = "space-back";

struct MembershipEvent {
  std::string space_id;
  std::string person;  // who left
  std::string at;      // the leave's stamp, as written into the member row's left_at
  // Another account of this computer still used the space, so its data stayed
  // and only the leaver's chats moved; always false for "space-back".
  bool shared_computer = false;

  // Keys in declared order.
  Json to_json() const;
};

// Sends the event under `name` to every window through the core's event sink.
void emit_membership_event(Core& core, std::string_view name, const MembershipEvent& event);

}  // namespace zelt::team
