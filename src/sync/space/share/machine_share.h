#pragma once
// Sharing a machine of the personal space into a team space: the machine, the
// machines of its family and everything filed under them become the team's in
// one transaction, and every moved machine and record is kept in sync_moves so
// that the person's other computers move them too. The caller holds the
// database guard and the sync lock (no sync may run meanwhile).
#include <string>
#include <string_view>

#include "core/db/connection.h"
#include "sync/space/share/share_preview.h"

namespace zelt::sync {

struct MachineShare {
  std::string own_space;
  std::string to_space;
  std::string equipment_key;
  std::string machine_id;  // this computer
  std::string now;         // stamps every change and every sync_moves row
};

// Checks as the preview does, with each refusal thrown as AppError Other;
// counts; moves the selection without merging (the refusals leave nothing to
// merge into); writes one "machine" row per family key (replacing an earlier
// one when the own space has the machine's registry row, else keeping it);
// commits. The counts made before the move, with the links cut and the nodes
// left unfiled as the move found them; no refusal. Nothing is changed when it
// throws. AppError Other, Database, Json.
SharePreview share_machine_into_team(db::Connection& conn, const MachineShare& share);

}  // namespace zelt::sync
