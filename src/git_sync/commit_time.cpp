#include "git_sync/commit_time.h"

#include <fmt/format.h>

namespace zelt::git_sync {

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
// Years of four digits or more, with the sign written outside 0..9999.
constexpr int kMaxYear = 262'143;

std::string year_text(int year) {
  if (year >= 0 && year <= 9999) return fmt::format("{:04}", year);
  return year < 0 ? fmt::format("-{:04}", -year) : fmt::format("+{}", year);
}

}  // namespace

std::string format_commit_seconds(std::int64_t seconds) {
  // Bounded first, so that the day count below cannot overflow.
  constexpr std::int64_t kLimit = static_cast<std::int64_t>(kMaxYear + 1) * 366 * kSecondsPerDay;
  if (seconds > kLimit || seconds < -kLimit) return "";
  std::int64_t days = seconds / kSecondsPerDay;
  std::int64_t rest = seconds % kSecondsPerDay;
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  // The civil date of a day count (proleptic Gregorian), exact for any year.
  const std::int64_t z = days + 719'468;
  const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
  const std::int64_t doe = z - era * 146'097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  if (year > kMaxYear || year < -kMaxYear - 1) return "";
  return fmt::format("{}-{:02}-{:02}T{:02}:{:02}:{:02}Z", year_text(static_cast<int>(year)), month, day,
                     rest / 3600, rest / 60 % 60, rest % 60);
}

std::string format_commit_time(const git_commit* commit) { return format_commit_seconds(git_commit_time(commit)); }

}  // namespace zelt::git_sync
