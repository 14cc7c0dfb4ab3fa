#pragma once
// The first part of every automatic sync turn: the pending leaves of this
// computer are settled under the sync lock, taken without waiting (held: the
// phase waits for the next turn), and the page hears of each after the lock is
// free.
#include <chrono>
#include <filesystem>
#include <string_view>

namespace zelt {
class Core;
}

namespace zelt::team {

// `now` is the turn's monotonic reading. Never throws.
void settle_pending_leaves(Core& core, const std::filesystem::path& data_dir, std::string_view signed_in_id,
                           std::chrono::steady_clock::time_point now);

}  // namespace zelt::team
