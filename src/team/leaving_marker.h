#pragma once
// The `leaving` marker of a pending leave, in a team space's sync folder: the
// leave's stamp and the id of the person who leaves, one per line. It stays
// while the team's repository has not confirmed the leave; the leave, the team
// tick and the removal of a left space's data read it. Callers hold the sync
// lock while they write, read or remove it.
#include <filesystem>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/time.h"

namespace zelt::team {

inline constexpr std::string_view kLeavingMarker = "leaving";

struct LeavingMarker {
  std::string at;                     // the leave's stamp, as in the member row's left_at
  std::optional<std::string> person;  // who leaves
};

// <data>/sync/spaces/<space id>/leaving; none when the id is not UUID text.
std::optional<std::filesystem::path> leaving_marker_path(const std::filesystem::path& data_dir,
                                                         std::string_view space_id);

// Lines split at line feeds (a carriage return before one dropped), trimmed,
// blank ones skipped: the first is `at`, the second `person`, the rest
// ignored. None when the file cannot be read, is not UTF-8 or has no line.
std::optional<LeavingMarker> read_leaving_marker(const std::filesystem::path& path);
std::optional<LeavingMarker> parse_leaving_marker(std::string_view bytes);

// Writes the marker whole (a reader never sees half of it), or removes it when
// given none. Failures are ignored.
void write_leaving_marker(const std::filesystem::path& path, const std::optional<LeavingMarker>& marker);

// How far a space's leave has come, from its marker.
enum class LeaveMarkerState {
  NoMarker,        // no sync folder, or no readable marker
  Unsettled,       // an unreadable time, or less than three days ago
  SettledByMe,     // three days or more, by the given account (or by nobody named)
  SettledByOther,  // three days or more, by another account of this computer
};

// Three days: the leave is taken as settled although the repository never
// confirmed it.
inline constexpr std::int64_t kLeaveSettledMillis = 259'200'000;

LeaveMarkerState leave_marker_state(const std::filesystem::path& data_dir, std::string_view space_id,
                                    std::string_view own_id, SystemTime now);

}  // namespace zelt::team
