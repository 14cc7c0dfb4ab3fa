#pragma once
// The answer of leaving a team space: what the person is told, whether another
// account here kept the space's data, and whether the leave is finished.
#include <string>
#include <vector>

#include "core/json.h"

namespace zelt::team {

struct LeaveResult {
  std::string space_id;
  std::string name;
  std::vector<std::string> warnings;
  // Another account of this computer is still an active member: the data
  // stayed and only the leaver's chats moved to the leaver's personal space.
  bool shared_computer = false;
  bool confirmed = false;  // the leave is finished: the data removal ran

  // Keys in declared order.
  Json to_json() const;
};

}  // namespace zelt::team
