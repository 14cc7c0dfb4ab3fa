#pragma once
// The `updated_at` of a change to one space_members row: strictly later than
// the row's stored stamp, so that a change made on a computer whose clock lags
// still wins over the state it replaces when teammates merge.
#include <string>
#include <string_view>

#include "core/db/connection.h"
#include "core/time.h"

namespace zelt::sync {

// The later of `now` and the row's stored updated_at plus 1 ms, as
// "YYYY-MM-DDTHH:MM:SS.mmmZ". Without a row, with an unreadable stamp or a
// failed query: `now`. The caller holds the database guard.
std::string next_member_stamp(db::Connection& conn, SystemTime now, std::string_view space_id,
                              std::string_view person_id);

}  // namespace zelt::sync
