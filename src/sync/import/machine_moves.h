#pragma once
// The machines this person moved from their personal space into a team space
// on another computer leave the personal space here too, with their knowledge.
// Runs in the import of the personal space, after its records and deletions.
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "core/db/connection.h"
#include "sync/import/import_context.h"
#include "sync/space/share/machine_move.h"

namespace zelt::sync {

// What moves one machine; move_machine_to_space in the program, another in tests.
using MachineMover =
    std::function<std::uint64_t(db::Connection& conn, const MachineMove& move, std::set<std::string>& moved_keys)>;

// For every move of a machine out of the context's (personal) space into a team
// space whose active member the space's user is, in the order stored: the
// mover moves it. The sum of the rows moved; the first error ends the import.
std::uint64_t apply_machine_moves(db::Connection& conn, const ImportContext& context,
                                  const MachineMover& mover = move_machine_to_space);

}  // namespace zelt::sync
