#include <gtest/gtest.h>

#include "core/time.h"

namespace zelt {
namespace {

using namespace std::chrono;

SystemTime at(long long seconds, long long nanos) {
  return SystemTime(duration_cast<system_clock::duration>(std::chrono::seconds(seconds) + nanoseconds(nanos)));
}

TEST(TimeTest, IsoMillisTruncates) {
  const long long noon = 1767268800;  // 2026-01-01T12:00:00Z
  EXPECT_EQ(format_iso_millis(at(noon, 5'000'000)), "2026-01-01T12:00:00.005Z");
  EXPECT_EQ(format_iso_millis(at(noon, 999'900'000)), "2026-01-01T12:00:00.999Z");
  EXPECT_EQ(format_iso_millis(at(noon, 0)), "2026-01-01T12:00:00.000Z");
}

TEST(TimeTest, Rfc3339UsesFewestFractionDigits) {
  const long long t = 1767268800;
  EXPECT_EQ(format_rfc3339(at(t, 0)), "2026-01-01T12:00:00+00:00");
  EXPECT_EQ(format_rfc3339(at(t, 120'000'000)), "2026-01-01T12:00:00.120+00:00");
  EXPECT_EQ(format_rfc3339(at(t, 120'500'000)), "2026-01-01T12:00:00.120500+00:00");
  EXPECT_EQ(format_rfc3339(at(t, 120'500'001)), "2026-01-01T12:00:00.120500001+00:00");
}

}  // namespace
}  // namespace zelt
