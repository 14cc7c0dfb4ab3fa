/*
 * Turns sync modes into wire names and back through one table.
 */
#include "git_sync/run/sync_mode.h"

#include <array>

namespace zelt::git_sync {

namespace {

// A name's position is its mode's enum value: "push" stands at index 2 because Push is 2.
constexpr std::array<std::string_view, 4> kModeNames = {"fetch", "pull", "push", "sync"};

}  // namespace

// A value outside the table makes at() throw std::out_of_range.
std::string_view sync_mode_name(SyncMode mode) { return kModeNames.at(static_cast<std::size_t>(mode)); }

std::optional<SyncMode> parse_sync_mode(std::string_view name) {
  for (std::size_t i = 0; i < kModeNames.size(); ++i)
    if (kModeNames[i] == name) return static_cast<SyncMode>(i);
  return std::nullopt;
}

}  // namespace zelt::git_sync
