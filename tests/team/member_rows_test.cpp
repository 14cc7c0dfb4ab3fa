/*
 * Checks what leaving and rejoining a team space do to one member's row, above all which times
 * they write. SetUp stores an active owner whose stamps lie a month before the fixed clock; each
 * test then leaves or reactivates and compares the whole row as one text, so a column changed by
 * mistake shows too.
 */
#include "team/member_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error.h"
#include "team/host/member_cache_fixture.h"

namespace zelt::team {
namespace {

using testing::at;
using testing::kCacheSpace;
using testing::kCacheUser;

struct MemberRowsTest : testing::MemberCacheFixture {
  void SetUp() override {
    MemberCacheFixture::SetUp();
    t.clock->set(at("2026-05-01T12:00:00.000Z"));
    sql(std::string("INSERT INTO space_members (space_id, user_id, role, status, joined_at, updated_at) VALUES ('") +
        kCacheSpace + "', '" + kCacheUser + "', 'owner', 'active', '2026-04-01T08:00:00.000Z', " +
        "'2026-04-01T08:00:00.000Z');");
    // Gives the first test something to lose: without this row its check that the host's answer is
    // gone would pass whatever leaving did.
    sql(std::string("INSERT INTO space_host_me (space_id, user_id, login, role, checked_at) VALUES ('") + kCacheSpace +
        "', '" + kCacheUser + "', 'eli', 'owner', '2026-04-01T08:00:00.000Z');");
  }
  // "role|status|joined_at|updated_at|left_at" of the row.
  std::string row() { return state().member; }
  template <class F>
  auto run(F&& f) {
    return db::with_database(t->database(), std::forward<F>(f));
  }
  // The clock and left_at are separate inputs, so a test can make them disagree. The answer is the
  // row from before the change.
  MembershipRow leave(const std::string& left_at) {
    return run([&](db::Connection& c) { return mark_member_left(c, t->clock().now(), kCacheSpace, kCacheUser, left_at); });
  }
};

TEST_F(MemberRowsTest, ALeaveKeepsTheRoleAndAnswersTheRowAsItWas) {
  const auto before = leave("2026-05-01T12:00:00.000Z");
  EXPECT_EQ(before.role, "owner");
  EXPECT_EQ(before.status, "active");
  EXPECT_EQ(before.updated_at, "2026-04-01T08:00:00.000Z");
  EXPECT_FALSE(before.left_at);
  EXPECT_EQ(row(), "owner|removed|2026-04-01T08:00:00.000Z|2026-05-01T12:00:00.000Z|2026-05-01T12:00:00.000Z");
  EXPECT_EQ(state().me, "") << "the host's answer about the leaver goes";
}

TEST_F(MemberRowsTest, TwoChangesInOneMillisecondAreStampedApart) {
  leave("2026-05-01T12:00:00.000Z");
  leave("2026-05-01T12:00:00.000Z");
  // The second leave finds 12:00:00.000 stored and the clock unmoved, so updated_at becomes
  // 12:00:00.001, while left_at stays the time passed in.
  EXPECT_EQ(row(), "owner|removed|2026-04-01T08:00:00.000Z|2026-05-01T12:00:00.001Z|2026-05-01T12:00:00.000Z");
}

TEST_F(MemberRowsTest, AStampInTheFutureIsFollowedByItselfPlusOneMillisecond) {
  sql("UPDATE space_members SET updated_at = '2026-06-01T00:00:00.000Z';");
  leave("2026-05-01T12:00:00.000Z");
  EXPECT_EQ(row(), "owner|removed|2026-04-01T08:00:00.000Z|2026-06-01T00:00:00.001Z|2026-05-01T12:00:00.000Z");
}

TEST_F(MemberRowsTest, ReactivatingStampsAfterTheLeave) {
  // A leave made on a computer whose clock runs an hour ahead of this one.
  leave("2026-05-01T13:00:00.000Z");
  run([&](db::Connection& c) {
    reactivate_member(c, t->clock().now(), kCacheSpace, kCacheUser, "member", "2026-05-01T13:00:00.000Z");
  });
  // Though the clock says 12:00, joined_at and updated_at both land one millisecond after the
  // 13:00 passed in, and left_at is emptied.
  EXPECT_EQ(row(), "member|active|2026-05-01T13:00:00.001Z|2026-05-01T13:00:00.001Z|");
}

TEST_F(MemberRowsTest, OnlyAMemberCanLeave) {
  sql("DELETE FROM space_members;");
  try {
    leave("2026-05-01T12:00:00.000Z");
    // FAIL returns from the test instead of throwing, so the catch below never sees it.
    FAIL() << "left without a row";
  } catch (const AppError& e) {
    EXPECT_EQ(e.display(), "You are not a member of this team space.");
  }
  run([&](db::Connection& c) {
    reactivate_member(c, t->clock().now(), kCacheSpace, kCacheUser, "member", "2026-05-01T12:00:00.000Z");
  });
  EXPECT_EQ(row(), "") << "a missing row stays missing";
}

}  // namespace
}  // namespace zelt::team
