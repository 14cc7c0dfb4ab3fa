/*
 * Reads the stamp a membership row already has and hands it, with the current time, to
 * stamp_after.
 */
#include "sync/space/member_stamp.h"

#include <optional>
#include <vector>

#include "core/error.h"
#include "sync/export/export_finish.h"

namespace zelt::sync {

std::string next_member_stamp(db::Connection& conn, SystemTime now, std::string_view space_id,
                              std::string_view person_id) {
  std::optional<std::string> stored;
  // A failed query leaves `stored` empty, just as a missing row does, so the stamp then rests on
  // `now` alone.
  try {
    stored = conn.query_text("SELECT updated_at FROM space_members WHERE space_id = ?1 AND user_id = ?2",
                             {db::Value(space_id), db::Value(person_id)});
  } catch (const AppError&) {
  }
  std::vector<std::string> before;
  if (stored) before.push_back(*stored);
  return sync::stamp_after(format_iso_millis(now), before);
}

}  // namespace zelt::sync
