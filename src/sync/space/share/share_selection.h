#pragma once
// What moves with a set of machines: the rows of a space filed under the
// machines' keys, the manuals' nodes and pending links, the cases whose header
// names one of the machines (with their sub-cases at any depth) and the expert
// statements about them. The selection fills the share temporary tables
// (share_tables.h) inside the caller's transaction; it changes no stored row.
#include <optional>
#include <string>
#include <string_view>

#include "core/db/connection.h"

namespace zelt::sync {

struct ShareSelection {
  std::string from_space;
  std::string machine_keys;                 // JSON array of equipment keys
  std::string machine_names;                // JSON array of names folded as machine_names does
  std::optional<std::string> cutoff;        // rows created later stay; none: no limit
  std::optional<std::string> target_space;  // what the target already holds also draws rows in
};

// Empties the temporary tables, then selects into them, in order: the rows of
// the first seven tables filed under one of the keys (created at or before the
// cutoff); the pending links of selected manuals or of the target's; the cases
// naming a machine (header `equipment_key`, created at or before the cutoff),
// then the cases whose parent is the target's or a selected case, to the
// bottom; the nodes of selected manuals or the target's, of selected or the
// target's subsystems, the expert statements naming a machine (created at or
// before the cutoff) and the nodes of selected or the target's cases. Nodes
// without a space count as the from space's. AppError Database.
void select_share_rows(db::Connection& conn, const ShareSelection& selection);

}  // namespace zelt::sync
