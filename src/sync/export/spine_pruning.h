#pragma once
// Tidying away subsystems that a document made and that hold nothing: no
// knowledge and no child subsystem, made more than a day (and ten minutes) ago.
// The caller holds the database guard.
#include <cstdint>
#include <string_view>

#include "core/db/connection.h"
#include "core/time.h"

namespace zelt::sync {

// Deletes such slots of the space, each logged in spine_ops_log with the source
// 'sync-prune', in at most 8 passes (a removal can leave its parent empty for
// the next pass). Gives the number of slots deleted. AppError Database.
std::uint64_t prune_empty_document_slots(db::Connection& conn, std::string_view space_id, SystemTime now);

}  // namespace zelt::sync
