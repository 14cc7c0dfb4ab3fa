#pragma once
// `TEAM_TICK_LOCK`: when each pending leave whose settling failed may be tried
// again, on the core's monotonic clock. Kept in the core's state, so it lives
// as long as the process and starts empty after a restart.
#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace zelt::team {

// A failed settling waits this long before its remote is fetched again.
inline constexpr std::chrono::seconds kLeaveRetryDelay{600};

struct TeamTickRetries {
  std::mutex mutex;
  std::map<std::string, std::chrono::steady_clock::time_point, std::less<>> retry_at;
};

}  // namespace zelt::team
