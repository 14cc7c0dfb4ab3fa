/*
 * Tells whether a stamp lies beyond now plus the leeway; the file overloads ask this of each stamp
 * they hold.
 */
#include "sync/tree/metadata_dates.h"

#include "sync/tables/timestamps.h"

namespace zelt::sync {

bool dated_ahead(std::string_view stamp, SystemTime now) {
  const auto latest = unix_millis(now) + std::chrono::milliseconds(kMetadataClockLeeway).count();
  // With now at 12:00:00, 12:05:00 passes and 12:05:01 is ahead.
  return parse_timestamp_millis(stamp).value_or(0) > latest;
}

bool dated_ahead(const MemberFile& file, SystemTime now) {
  return dated_ahead(file.updated_at, now) || dated_ahead(file.joined_at, now) ||
         (file.left_at && dated_ahead(*file.left_at, now));
}

bool dated_ahead(const NameFile& file, SystemTime now) { return dated_ahead(file.changed_at, now); }

}  // namespace zelt::sync
