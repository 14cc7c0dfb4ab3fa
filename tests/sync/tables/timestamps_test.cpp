/*
 * Pins which timestamp texts are understood and which instant, in milliseconds since 1970 UTC,
 * each one means. Text outside the accepted forms gives no value instead of a guess. The check
 * against the present builds on the same texts with a fixed clock value, so the results don't
 * depend on when the test runs.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "sync/tables/timestamps.h"

namespace zelt::sync {
namespace {

constexpr std::int64_t kDay = 86'400'000;
// 2026-03-01T00:00:00Z in milliseconds.
constexpr std::int64_t k20260301 = 1'772'323'200'000;

TEST(TimestampsTest, FormsAndTheirInstants) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> millis;
  };
  // 09:05:07 is 9 * 3600 + 5 * 60 + 7 = 32707 seconds after midnight. An offset is taken off to
  // reach UTC: 10:00 at +02:00 is 08:00, and 00:30 at -01:30 is 02:00. A text without a zone is
  // read as UTC. Digits past the third are dropped, since rounding .9999 would move into the next
  // second.
  const Case cases[] = {
      {"2026-03-01T09:05:07.123Z", k20260301 + 32'707'123},   // now_iso
      {"2026-03-01t09:05:07z", k20260301 + 32'707'000},
      {"2026-03-01 09:05:07Z", k20260301 + 32'707'000},
      {"2026-03-01T10:00:00+02:00", k20260301 + 8 * 3'600'000},
      {"2026-03-01T00:30:00-01:30", k20260301 + 2 * 3'600'000},
      {"2026-03-01T09:05:07.123456789Z", k20260301 + 32'707'123},  // truncated to ms
      {"2026-03-01T09:05:07.9999Z", k20260301 + 32'707'999},
      {"2026-03-01 09:05:07", k20260301 + 32'707'000},           // SQLite's datetime form
      {"  2026-03-01 09:05:07 \n", k20260301 + 32'707'000},       // blanks around
      {"\xc2\xa0" "2026-03-01\xe3\x80\x80", k20260301},           // Unicode white space
      {"2026-03-01T09:05:07.5", k20260301 + 32'707'500},
      {"2026-03-01T09:05:07", k20260301 + 32'707'000},
      {"2026-03-01", k20260301},                                 // midnight UTC
      {"2026-02-28T23:59:60Z", k20260301},                        // leap second
      {"1969-12-31T23:59:59.500Z", -500},
      {"2024-02-29", 1'709'164'800'000},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"yesterday", std::nullopt},
      {"2026-02-29", std::nullopt},
      {"2026-13-01", std::nullopt},
      {"2026-03-01T24:00:00Z", std::nullopt},
      {"2026-03-01T09:05:07.Z", std::nullopt},
      {"2026-03-01T09:05:07+0200", std::nullopt},
      {"2026-03-01T09:05Z", std::nullopt},
      {"2026-03-01X09:05:07", std::nullopt},
      {"2026-03-01 09:05:07 extra", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_timestamp_millis(c.text), c.millis) << c.text;
  EXPECT_EQ(*parse_timestamp_millis("2026-03-02") - *parse_timestamp_millis("2026-03-01"), kDay);
}

TEST(TimestampsTest, NotInFuture) {
  // The same instant as the first text below, so that check covers the exact boundary: equal to
  // now is not in the future.
  const SystemTime now{std::chrono::milliseconds(k20260301 + 32'707'123)};
  EXPECT_TRUE(is_not_in_future("2026-03-01T09:05:07.123Z", now));
  EXPECT_TRUE(is_not_in_future("2026-03-01", now));
  EXPECT_FALSE(is_not_in_future("2026-03-01T09:06:07.123Z", now));  // one minute ahead
  // A text that can't be parsed is answered with no, so false does not prove that a time lies
  // ahead.
  EXPECT_FALSE(is_not_in_future("soon", now));
}

}  // namespace
}  // namespace zelt::sync
