#include "core/time.h"

#include <ctime>

#include <fmt/format.h>

namespace zelt {

namespace {
struct Split {
  std::tm tm{};
  std::int64_t nanos = 0;  // within the second, 0..999'999'999
};

Split split(SystemTime t) {
  using namespace std::chrono;
  auto ns = duration_cast<nanoseconds>(t.time_since_epoch()).count();
  std::int64_t secs = ns / 1'000'000'000;
  std::int64_t rem = ns % 1'000'000'000;
  if (rem < 0) {
    rem += 1'000'000'000;
    secs -= 1;
  }
  Split s;
  std::time_t tt = static_cast<std::time_t>(secs);
  gmtime_r(&tt, &s.tm);
  s.nanos = rem;
  return s;
}

std::string date_time(const std::tm& tm) {
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour, tm.tm_min, tm.tm_sec);
}
}  // namespace

std::string format_iso_millis(SystemTime t) {
  Split s = split(t);
  return fmt::format("{}.{:03}Z", date_time(s.tm), s.nanos / 1'000'000);
}

std::string format_rfc3339(SystemTime t) {
  Split s = split(t);
  std::string fraction;
  if (s.nanos == 0) {
    fraction = "";
  } else if (s.nanos % 1'000'000 == 0) {
    fraction = fmt::format(".{:03}", s.nanos / 1'000'000);
  } else if (s.nanos % 1'000 == 0) {
    fraction = fmt::format(".{:06}", s.nanos / 1'000);
  } else {
    fraction = fmt::format(".{:09}", s.nanos);
  }
  return date_time(s.tm) + fraction + "+00:00";
}

std::int64_t unix_millis(SystemTime t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace zelt
