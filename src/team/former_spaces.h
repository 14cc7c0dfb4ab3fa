#pragma once
// The team spaces the signed-in person has left whose data is still on this
// computer and may now be taken off it. A space is not listed while its leave
// is being settled, while another account here is still a member, or when
// nothing of it is left. The caller holds the database guard.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"
#include "core/time.h"

namespace zelt::team {

struct FormerSpace {
  std::string space_id;
  std::string name;
  bool left = false;  // the member row has a left_at
  std::optional<std::string> left_at;
  // The person's own leave marker is still there and three days old or more:
  // the repository never confirmed the leave.
  bool unconfirmed = false;

  // Keys in declared order.
  Json to_json() const;
};

// Ordered by name. The membership query and the other-account check fail with
// AppError Database; a failing check for traces counts as finding nothing.
std::vector<FormerSpace> list_former_spaces(db::Connection& conn, const std::filesystem::path& data_dir,
                                            std::string_view person_id, SystemTime now);

}  // namespace zelt::team
