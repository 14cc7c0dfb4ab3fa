#pragma once
// What sharing a machine of the personal space into a team space would take
// along (its family, the manuals, nodes, statements, cases and subsystem slots
// that move, the links cut and the nodes left unfiled), or the sentence that
// says why it cannot be shared. The preview changes nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/connection.h"
#include "core/json.h"
#include "sync/space/share/share_family.h"

namespace zelt::sync {

struct SharePreview {
  std::int64_t documents = 0;      // manuals that move
  std::int64_t nodes = 0;          // knowledge nodes that move
  std::int64_t statements = 0;     // of those, expert statements
  std::int64_t cases = 0;          // cases that move
  std::int64_t subsystems = 0;     // subsystem slots that move
  std::int64_t links_removed = 0;  // knowledge links with exactly one end among the moving nodes
  std::int64_t left_unfiled = 0;   // nodes that stay but are filed in a moving slot
  std::vector<std::string> machines;
  std::optional<std::string> family;
  bool family_itself = false;
  std::optional<std::string> refusal;  // set: every count is 0

  // Members in the order above.
  Json to_json() const;
};

// A preview of the family alone: no counts, no refusal.
SharePreview family_preview(const ShareFamily& family);

// Selects what moves with the family (share_selection.h: no cutoff, no
// target) and counts it; the selection stays in the share temporary tables for
// the caller. AppError Database, Json.
SharePreview count_share_preview(db::Connection& conn, std::string_view own_space_id, const ShareFamily& family);

// The preview of sharing `key` of the own space, into `to_space` when one is
// chosen (without one only the family's busy manuals can refuse), in a
// transaction that is rolled back, with the temporary tables emptied. AppError
// Other for a machine outside the personal space; AppError Database, Json.
SharePreview preview_machine_share(db::Connection& conn, std::string_view own_space_id, std::string_view key,
                                   const std::optional<std::string>& to_space);

}  // namespace zelt::sync
