/*
 * Checks the stamp chosen for a member row's next change against what the row already holds: the
 * clock's time, or one millisecond past a stored stamp that is not older.
 */
#include "sync/space/member_stamp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "team/host/member_cache_fixture.h"

namespace zelt::team {
namespace {

struct MemberStampTest : testing::MemberCacheFixture {};

TEST_F(MemberStampTest, AlwaysLaterThanTheStoredStamp) {
  const std::string now = "2026-05-01T12:00:00.000Z";
  struct Case {
    std::string what;
    std::optional<std::string> stored;  // none: no row
    std::string stamp;
  };
  // SQLite's form has a space where the ISO form has a T, so it must be read as a time, not
  // compared as text. One millisecond past the last stamp would need a five-digit year, so the
  // clock's time is used.
  const std::vector<Case> cases = {
      {"no row", std::nullopt, now},
      {"an older stamp", "2026-04-01T08:00:00.000Z", now},
      {"the same instant", now, "2026-05-01T12:00:00.001Z"},
      {"a stamp ahead of this clock", "2026-05-01T13:00:00.000Z", "2026-05-01T13:00:00.001Z"},
      {"SQLite's own form, ahead", "2026-05-01 13:00:00", "2026-05-01T13:00:00.001Z"},
      {"a stamp that does not read", "later", now},
      {"a stamp past the writable dates", "9999-12-31T23:59:59.999Z", now},
  };
  for (const auto& c : cases) {
    // Each case starts without the previous one's row, so only its own stored stamp counts.
    sql("DELETE FROM space_members WHERE space_id = 'team-notes';");
    if (c.stored)
      sql("INSERT INTO space_members (space_id, user_id, updated_at) VALUES ('team-notes', 'user-2', '" + *c.stored +
          "');");
    const std::string stamp = db::with_database(t->database(), [&](db::Connection& conn) {
      return sync::next_member_stamp(conn, testing::at(now), "team-notes", "user-2");
    });
    EXPECT_EQ(stamp, c.stamp) << c.what;
  }
}

}  // namespace
}  // namespace zelt::team
