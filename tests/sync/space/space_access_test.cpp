/*
 * Checks which spaces the signed-in person may use, with what role, and that syncs do not overlap.
 * Each test starts from a fresh core; those that read roles first call setup, then add the spaces,
 * since the rows need an open database. The person is whoever was last set as the context org, and
 * nothing is accepted before that is set. The last tests leave the database aside and look at the
 * lock and the state kept per core.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/db/slot.h"
#include "core/error.h"
#include "support/test_core.h"
#include "sync/space/own_space.h"
#include "sync/space/space_roles.h"
#include "sync/space/sync_lock.h"
#include "sync/space/sync_states.h"
#include "sync/space/team_spaces.h"

namespace zelt::sync {
namespace {

// Turns the outcome into text so that a table of cases can compare it: "ok" when nothing is
// thrown, otherwise the message. An exception of another type is not caught and fails the test.
std::string refusal(Core& core, std::string_view space) {
  try {
    ensure_own_space(core, space);
    return "ok";
  } catch (const AppError& e) {
    // A non-fatal check, so the message is still returned and compared when the kind is wrong.
    EXPECT_EQ(e.kind(), AppError::Kind::Other);
    return e.message();
  }
}

// The seeded personal space org-1, and team spaces with this person in
// different standings.
void add_spaces(Core& core) {
  // The two tables disagree on purpose. A row in space_host_me outranks the membership:
  // team-host-none is an active owner locally, yet its NULL role there means no access. Without
  // such a row the membership decides, and only an active one counts, as for team-member against
  // team-gone.
  db::with_database(core.database(), [](db::Connection& c) {
    c.exec_batch(R"sql(
      INSERT INTO organizations (id, name, slug, kind) VALUES
        ('team-reader', 'R', 'r', 'team'), ('team-gone', 'G', 'g', 'team'),
        ('team-member', 'M', 'm', 'team'), ('team-host-none', 'H', 'h', 'team'),
        ('team-owner', 'O', 'o', 'team'), ('org-2', 'Other personal', 'p2', 'personal');
      INSERT INTO space_host_me (space_id, user_id, login, role, checked_at) VALUES
        ('team-reader', 'org-1', 'me', 'reader', '2026-01-01'),
        ('team-host-none', 'org-1', 'me', NULL, '2026-01-01'),
        ('team-owner', 'org-1', 'me', 'owner', '2026-01-01');
      INSERT INTO space_members (space_id, user_id, role, status) VALUES
        ('team-gone', 'org-1', 'member', 'removed'),
        ('team-member', 'org-1', 'member', 'active'),
        ('team-host-none', 'org-1', 'owner', 'active'),
        ('org-2', 'org-1', 'owner', 'active');
    )sql");
  });
}

// The missing sign-in is reported ahead of anything about the space, even for an empty space id.
TEST(OwnSpaceTest, NoOneSignedIn) {
  testing::TestCore t;
  EXPECT_EQ(refusal(*t, ""), "No one is signed in");
  EXPECT_EQ(refusal(*t, "org-1"), "No one is signed in");
}

TEST(OwnSpaceTest, PersonalSpacePassesBeforeTheDatabaseOpens) {
  testing::TestCore t;
  set_context_org(*t, "org-1");
  EXPECT_EQ(refusal(*t, "org-1"), "ok");
  EXPECT_EQ(refusal(*t, "team-member"), "This space is not one of yours.");  // no database yet
  set_context_org(*t, std::nullopt);
  EXPECT_EQ(refusal(*t, "org-1"), "No one is signed in");
}

TEST(OwnSpaceTest, TeamSpacesByRole) {
  testing::TestCore t;
  t.setup();
  add_spaces(*t);
  set_context_org(*t, "org-1");
  struct Case {
    std::string space, outcome;
  };
  const Case cases[] = {
      {"org-1", "ok"},
      {"team-reader", "ok"},
      {"team-member", "ok"},
      {"team-owner", "ok"},
      {"team-gone", "This space is not one of yours."},       // inactive member, no host row
      {"team-host-none", "This space is not one of yours."},  // the host's list decides
      {"org-2", "This space is not one of yours."},            // another personal space
      {"nowhere", "This space is not one of yours."},
      {"ORG-1", "This space is not one of yours."},
  };
  // An active owner membership in org-2 does not help, because that space is not a team, and ids
  // are compared with their letter case.
  for (const auto& c : cases) EXPECT_EQ(refusal(*t, c.space), c.outcome) << c.space;

  // A database error reads the same: here the guard is already held on this thread.
  db::DatabaseGuard held(t->database());
  EXPECT_EQ(refusal(*t, "team-member"), "This space is not one of yours.");
}

TEST(SpaceRolesTest, LookupAndTeamKeys) {
  testing::TestCore t;
  t.setup();
  add_spaces(*t);
  db::with_database(t->database(), [](db::Connection& c) {
    EXPECT_EQ(lookup_space_role(c, "team-reader", "org-1"), SpaceRole::Reader);
    EXPECT_EQ(lookup_space_role(c, "team-owner", "org-1"), SpaceRole::Owner);
    EXPECT_EQ(lookup_space_role(c, "team-member", "org-1"), SpaceRole::Member);
    EXPECT_EQ(lookup_space_role(c, "team-gone", "org-1"), std::nullopt);
    EXPECT_EQ(lookup_space_role(c, "team-host-none", "org-1"), std::nullopt);
    // The role belongs to the pair of space and user, so another user gets none from this person's
    // membership.
    EXPECT_EQ(lookup_space_role(c, "team-member", "someone-else"), std::nullopt);

    EXPECT_TRUE(is_team_space(c, "team-member"));
    EXPECT_FALSE(is_team_space(c, "org-1"));
    EXPECT_FALSE(is_team_space(c, "nowhere"));
    // A team's key carries its id after an "@", while a space that is not a team uses the bare
    // word.
    EXPECT_EQ(workspace_seen_key(c, "team-member"), "workspace@team-member");
    EXPECT_EQ(workspace_seen_key(c, "org-1"), "workspace");
  });
  EXPECT_EQ(space_role_from_text("reader"), SpaceRole::Reader);
  // Role texts are matched exactly, so a capital letter makes the text unknown.
  EXPECT_EQ(space_role_from_text("Owner"), std::nullopt);
  EXPECT_EQ(space_role_text(SpaceRole::Member), "member");
}

TEST(SyncLockTest, OneSyncAtATime) {
  testing::TestCore t;
  // Held in an optional so that the guard can be destroyed early, and from another thread, by
  // reset.
  std::optional<SyncLockGuard> first(take_sync_lock(*t));
  try {
    take_sync_lock(*t);
    // Reached only if the second lock is granted; without it the test would pass when nothing is
    // thrown.
    FAIL();
  } catch (const AppError& e) {
    EXPECT_EQ(e.display(), "A sync is already running");
  }
  // Released on another thread, as a sync that ends on its own worker does.
  std::thread([&] { first.reset(); }).join();
  // The returned guard is a temporary that ends with the statement, which leaves the lock free for
  // the next take below.
  EXPECT_NO_THROW(take_sync_lock(*t));

  testing::TestCore other;  // another process: its own lock
  auto held = take_sync_lock(*t);
  EXPECT_NO_THROW(take_sync_lock(*other));
}

TEST(SyncStatesTest, StartsEmpty) {
  testing::TestCore t;
  EXPECT_FALSE(get_context_org(*t));
  EXPECT_FALSE(lock_sync_states(*t)->running_space);
  // The handle lives only until the end of the statement, while the value written through it stays
  // and is read back after the context org has changed.
  lock_sync_states(*t)->running_space = "org-1";
  set_context_org(*t, "org-1");
  EXPECT_EQ(get_context_org(*t), "org-1");
  EXPECT_EQ(lock_sync_states(*t)->running_space, "org-1");
}

}  // namespace
}  // namespace zelt::sync
