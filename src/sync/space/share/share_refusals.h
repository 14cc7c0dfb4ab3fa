#pragma once
// Why a machine family cannot be shared into a team space now: the target is
// not a team space, the team holds one of the machines already (two machines
// cannot be joined into one yet), or one of the family's manuals is still
// being read. Each answer is the sentence the person reads. The caller holds
// the database guard.
#include <optional>
#include <string>
#include <string_view>

#include "core/db/connection.h"
#include "sync/space/share/share_family.h"

namespace zelt::sync {

// "Choose a team space to share it with." for a target that is not a team
// space; else "The team already has …" for the first family machine the target
// holds (registry row or index), in the form for a single machine, for a
// machine below the root or for the root. The machine is named with the team's
// name beside it, "{name} (there: {team's name})", when the two differ beyond
// ASCII letter case. None when nothing stands in the way. AppError Database.
std::optional<std::string> find_team_copy_conflict(db::Connection& conn, std::string_view target_space,
                                                   const ShareFamily& family);

// The sentence for a family with a manual of the own space whose extraction is
// queued or processing, or with a running consolidation job (when the database
// has that table). None otherwise. AppError Database, Json.
std::optional<std::string> check_family_busy(db::Connection& conn, std::string_view own_space_id,
                                             const ShareFamily& family);

}  // namespace zelt::sync
