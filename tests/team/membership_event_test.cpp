/*
 * Emits a leave and a return through a test core and reads back the recorded events, checking
 * their names, order and payload.
 */
#include "team/membership_event.h"

#include <gtest/gtest.h>

#include "support/test_core.h"

namespace zelt::team {
namespace {

TEST(MembershipEventTest, ReachesTheWindowsWithItsKeysInOrder) {
  testing::TestCore t;
  const MembershipEvent left{"6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f", "org-1", "2026-05-01T12:00:00.000Z", true};
  emit_membership_event(*t, kSpaceLeftEvent, left);
  emit_membership_event(*t, kSpaceBackEvent, MembershipEvent{left.space_id, "org-1", left.at, false});
  const auto events = t.events->events();
  // Stops the test here on a wrong count, before events[0] and events[1] are indexed.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "space-left");
  // Compared as dumped text, so the order of the keys counts as well as their values.
  EXPECT_EQ(dump_compact(events[0].payload),
            R"({"space_id":"6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f","person":"org-1",)"
            R"("at":"2026-05-01T12:00:00.000Z","shared_computer":true})");
  EXPECT_EQ(events[1].name, "space-back");
  EXPECT_FALSE(events[1].payload["shared_computer"].get<bool>());
}

}  // namespace
}  // namespace zelt::team
