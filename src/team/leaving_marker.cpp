/*
 * Finds, reads, writes and judges the marker file of a pending leave. leave_marker_state ties the
 * parts together: the space id gives the path, the path the parsed marker, and its stamp and
 * person the state. A marker that is absent or unreadable is no error but counts as no marker.
 */
#include "team/leaving_marker.h"

#include <system_error>
#include <vector>

#include "core/error.h"
#include "core/files.h"
#include "core/ids.h"
#include "core/utf8_text.h"
#include "git_sync/sync_dirs.h"
#include "sync/tables/timestamps.h"

namespace zelt::team {

namespace fs = std::filesystem;

std::optional<fs::path> leaving_marker_path(const fs::path& data_dir, std::string_view space_id) {
  // The id becomes a folder name in the path, so text that is not a UUID must not get that far.
  if (!is_uuid_text(space_id)) return std::nullopt;
  return git_sync::build_space_sync_dir(data_dir, space_id, true).dir / kLeavingMarker;
}

std::optional<LeavingMarker> parse_leaving_marker(std::string_view bytes) {
  if (!is_valid_utf8(bytes)) return std::nullopt;
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const auto end = bytes.find('\n');
    auto line = bytes.substr(0, end);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim_white_space(line);
    if (!line.empty()) lines.emplace_back(line);
    // The last line may lack a line feed; it has been taken by now, and there is nothing left to
    // cut off.
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  if (lines.empty()) return std::nullopt;
  LeavingMarker marker{lines[0], std::nullopt};
  if (lines.size() > 1) marker.person = lines[1];
  return marker;
}

std::optional<LeavingMarker> read_leaving_marker(const fs::path& path) {
  const auto bytes = read_file(path);
  if (!bytes) return std::nullopt;
  return parse_leaving_marker(*bytes);
}

void write_leaving_marker(const fs::path& path, const std::optional<LeavingMarker>& marker) {
  if (!marker) {
    std::error_code ec;
    fs::remove(path, ec);
    return;
  }
  try {
    // Without a person the second line is blank, and the parser skips blank lines, so it reads
    // back as nobody named.
    write_file_atomic(path, marker->at + "\n" + marker->person.value_or("") + "\n");
  } catch (const AppError&) {
  }
}

LeaveMarkerState leave_marker_state(const fs::path& data_dir, std::string_view space_id, std::string_view own_id,
                                    SystemTime now) {
  const auto path = leaving_marker_path(data_dir, space_id);
  if (!path) return LeaveMarkerState::NoMarker;
  const auto marker = read_leaving_marker(*path);
  if (!marker) return LeaveMarkerState::NoMarker;
  const auto at = sync::parse_timestamp_millis(marker->at);
  if (!at) return LeaveMarkerState::Unsettled;
  // With a stamp of 1,000,000,000 ms the leave is unsettled at 1,259,199,999 and settled from
  // 1,259,200,000 on. A stamp ahead of this computer's clock is unsettled too.
  if (unix_millis(now) - kLeaveSettledMillis < *at) return LeaveMarkerState::Unsettled;
  if (!marker->person || *marker->person == own_id) return LeaveMarkerState::SettledByMe;
  return LeaveMarkerState::SettledByOther;
}

}  // namespace zelt::team
