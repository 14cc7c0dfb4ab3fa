/*
 * Checks whom require_space_owner lets through and which sentence the others get. guard() turns
 * both outcomes into text, so that one table can list every space with its answer. The fixture
 * adds spaces in which the member row and the host's list disagree, and the last two tests take
 * away a usable database, where the answer must be a refusal.
 */
#include "sync/space/space_owner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/signed_in_fixture.h"
#include "core/error.h"
#include "sync/space/sync_states.h"

namespace zelt::team {
namespace {

using testing::kPersonal;
using testing::kTeam;

// "ok", or the refusal's sentence.
std::string guard(Core& core, const std::string& space_id) {
  // Only AppError becomes text; any other exception escapes and fails the test.
  try {
    sync::require_space_owner(core, space_id, "add people");
    return "ok";
  } catch (const AppError& e) {
    return e.display();
  }
}

const std::string kNotOwner = "Only an owner of the team space can add people.";
const std::string kNotYours = "This space is not one of yours.";

struct SpaceOwnerTest : testing::SignedInFixture {
  // The two sources of a role contradict each other on purpose: team-host-owner is a member here
  // and an owner at the host, team-host-member the reverse, and team-host-none has a host row
  // without a role. team-owned has no host row, so its member row decides.
  void SetUp() override {
    // Must come first: the inserts below need the database and the signed-in org-1 that the base
    // sets up.
    SignedInFixture::SetUp();
    // kTeam: org-1 is a member. Further team spaces with other roles:
    sql("INSERT INTO organizations (id, name, slug, kind) VALUES"
        " ('team-owned', 'Owned', 'owned', 'team'), ('team-host-owner', 'H', 'h', 'team'),"
        " ('team-host-member', 'M', 'm', 'team'), ('team-host-none', 'N', 'n', 'team'),"
        " ('org-2', 'Someone else', 'someone', 'personal');"
        "INSERT INTO space_members (space_id, user_id, role, status) VALUES"
        " ('team-owned', 'org-1', 'owner', 'active'), ('team-host-owner', 'org-1', 'member', 'active'),"
        " ('team-host-member', 'org-1', 'owner', 'active'), ('team-host-none', 'org-1', 'owner', 'active');"
        "INSERT INTO space_host_me (space_id, user_id, login, role, checked_at) VALUES"
        " ('team-host-owner', 'org-1', 'ada', 'owner', '2026-03-01T00:00:00.000Z'),"
        " ('team-host-member', 'org-1', 'ada', 'member', '2026-03-01T00:00:00.000Z'),"
        " ('team-host-none', 'org-1', 'ada', NULL, '2026-03-01T00:00:00.000Z');");
  }
};

TEST_F(SpaceOwnerTest, OnlyOwnersPass) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {kPersonal, "ok"},
      {"team-owned", "ok"},
      {"team-host-owner", "ok"},       // the host's list decides first
      {kTeam, kNotOwner},              // a member
      {"team-host-member", kNotOwner},  // the host says member, whatever the member row says
      {"team-host-none", kNotYours},   // the host lists no role: no role at all
      {"org-2", kNotYours},            // another person's space
      {"no-such-space", kNotYours},
  };
  for (const auto& [space, answer] : cases) EXPECT_EQ(guard(*t.core, space), answer) << space;
}

TEST_F(SpaceOwnerTest, NobodySignedIn) {
  sync::set_context_org(*t.core, std::nullopt);
  EXPECT_EQ(guard(*t.core, kPersonal), "No one is signed in");
  EXPECT_EQ(guard(*t.core, "team-owned"), "No one is signed in");
}

// Without a database no role can be confirmed, so even the personal space is refused. It differs
// from the team space in the sentence only: it is still known as the signed-in person's own.
TEST(SpaceOwnerWithoutDatabaseTest, ADatabaseThatIsNotOpenOwnsNothing) {
  testing::TestCore t;
  sync::set_context_org(*t.core, std::string(kPersonal));
  EXPECT_EQ(guard(*t.core, kPersonal), kNotOwner);
  EXPECT_EQ(guard(*t.core, "team-owned"), kNotYours);
}

TEST_F(SpaceOwnerTest, NestedUseOfTheDatabaseOwnsNothing) {
  // The test holds the database itself while it asks, so the check's own use is nested. It must
  // end in a refusal, not in waiting for itself or in letting the person through.
  db::DatabaseGuard held(t->database());
  EXPECT_EQ(guard(*t.core, kPersonal), kNotOwner);
}

}  // namespace
}  // namespace zelt::team
