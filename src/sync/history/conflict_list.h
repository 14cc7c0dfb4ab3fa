#pragma once
// The open conflicts of a space as the page lists them: both sides' titles and
// change times, worked out from the stored rows alone.
#include <string_view>

#include "core/db/connection.h"
#include "core/json.h"

namespace zelt::sync {

// The 200 newest open conflicts of the space (rows without a space count for
// every space that is not a team space), newest first: objects {id, table_name,
// record_id, kept, remote_machine, created_at, local_title, remote_title,
// local_ts, remote_ts}. A stored side that is not a JSON object reads as an
// empty one. The caller holds the database guard; AppError Database.
Json list_open_conflicts(db::Connection& conn, std::string_view space_id);

}  // namespace zelt::sync
