#pragma once
// The leaves that this computer's own people made on another computer, as
// their member files bring them: kept in space_leaves_elsewhere until the
// window has asked the person, once per leave, whether to leave here too.
#include <optional>
#include <string>
#include <string_view>

#include "core/db/connection.h"
#include "core/time.h"

namespace zelt::sync {

// With `left_at`: the person's file records that leave; it is kept, and asked
// about again only when it is another leave than the one last kept. Without:
// the file records none (any more), and a question not yet answered goes.
// Runs inside the import's transaction. AppError Database.
void note_leave_elsewhere(db::Connection& conn, std::string_view space_id, std::string_view user_id,
                          const std::optional<std::string>& left_at, SystemTime now);

}  // namespace zelt::sync
