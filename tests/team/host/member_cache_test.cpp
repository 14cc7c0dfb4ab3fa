/*
 * Stores host answers about a space's people in a test database and checks the report, the rows
 * and the freshness decision that result. A case seeds rows with SQL, sets the clock, stores a
 * list of people or a host failure, and compares a snapshot of the cached state. That state is
 * spread over space_host_members, space_host_me, space_members and two columns of organizations,
 * so one store is checked against them together. Cases of one test share a database and clear it
 * first. The clock must be set before a store or a freshness check, which both read it.
 */
#include "team/host/member_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "team/host/member_cache_fixture.h"

namespace zelt::team {
namespace {

using testing::at;
using testing::CacheState;
using testing::kCacheSpace;
using testing::kCacheUser;
using People = std::vector<HostMember>;
using Members = std::variant<People, git_sync::HostCheckFailure>;

// The stamps run kJoined, kEarlier, kNow, kFuture from oldest to newest. kFuture is one hour past
// kNow and stands for a row stamped by a clock that runs ahead.
constexpr const char* kNow = "2026-05-01T12:00:00.000Z";
constexpr const char* kEarlier = "2026-04-01T08:00:00.000Z";
constexpr const char* kJoined = "2026-03-01T08:00:00.000Z";
constexpr const char* kFuture = "2026-05-01T13:00:00.000Z";
const git_sync::HostTarget kTarget = git_sync::GitlabHostTarget{"https://gitlab.example.com", "group/notes"};

// No listing in these tests contains "old", so whether this row survives shows if a store replaced
// the list or kept it.
const std::string kCachedOld = "INSERT INTO space_host_members (space_id, login, display_name, role) VALUES "
                               "('team-notes', 'old', 'Old', 'member');"
                               "UPDATE organizations SET host_members_at = '2026-04-01T08:00:00.000Z' "
                               "WHERE id = 'team-notes';";

// `left` goes into the SQL as it is, so a caller passing a date brings its own quotes and the
// default becomes a real NULL; the other values are quoted here.
std::string member_row(const std::string& role, const std::string& status, const std::string& updated,
                       const std::string& left = "NULL") {
  return "INSERT INTO space_members (space_id, user_id, role, status, joined_at, updated_at, left_at) VALUES "
         "('team-notes', 'user-2', '" + role + "', '" + status + "', '" + kJoined + "', '" + updated + "', " + left +
         ");";
}

struct MemberCacheTest : testing::MemberCacheFixture {
  // An empty `user` means nobody is signed in, and an empty `role` means the host does not list
  // the account. The login is fixed, so "eli" appears in the report in both situations.
  HostMembersReport store(std::optional<std::string_view> user, std::optional<git_sync::HostRole> role, const Members& members) {
    return db::with_database(t->database(), [&](db::Connection& c) {
      return store_host_member_listing(c, *t.clock, kCacheSpace, user, "eli", role, members);
    });
  }
  bool fresh(std::optional<std::string_view> user) {
    return db::with_database(t->database(),
                             [&](db::Connection& c) { return host_members_are_fresh(c, *t.clock, kCacheSpace, user); });
  }
};

TEST_F(MemberCacheTest, ARefreshStoresWhatTheHostSaid) {
  const std::string now = kNow;
  // `after` holds the list as login|name|role, the listing time, the stale flag, the account's
  // answer as login|role|time, and the member row as role|status|joined|updated|left. The
  // account's answer is expected empty where none was stored.
  struct Case {
    std::string what;
    std::string before;
    std::optional<git_sync::HostRole> my_role;
    Members members;
    HostMembersReport report;
    CacheState after;
    bool with_user = true;
  };
  // The account's role decides what happens to its member row. A row that already matches is not
  // written, so its updated stamp stays at kEarlier. A removed row without a left date becomes
  // active again, while one with a left date is the person's own choice and wins over the host. A
  // removal keeps the row's role and sets no left date. Stamps must grow even when the clock is
  // behind: a row at 13:00:00.000 changed at 12:00 gets 13:00:00.001.
  const std::vector<Case> cases = {
      {"an empty list empties the cache and clears the stale mark",
       kCachedOld + "UPDATE organizations SET host_members_stale = 1;", git_sync::HostRole::Member, People{},
       {0, false, "member", "eli"},
       {{}, now, 0, "eli|member|" + now, "member|active|" + now + "|" + now + "|"}},
      {"NoAccess keeps the list and its time and marks it stale", kCachedOld, git_sync::HostRole::Member,
       git_sync::HostCheckFailure::no_access(kTarget), {0, true, "member", "eli"},
       {{"old|Old|member"}, kEarlier, 1, "eli|member|" + now, "member|active|" + now + "|" + now + "|"}},
      {"a host Reader is an ordinary member of the space", "", git_sync::HostRole::Reader,
       People{{"eli", "Eli", git_sync::HostRole::Reader}, {"zoe", "Zoe", git_sync::HostRole::Owner}}, {2, false, "reader", "eli"},
       {{"eli|Eli|reader", "zoe|Zoe|owner"}, now, 0, "eli|reader|" + now, "member|active|" + now + "|" + now + "|"}},
      {"someone who left by themselves is not touched", member_row("owner", "removed", kEarlier, "'2026-04-01'"),
       git_sync::HostRole::Member, People{{"eli", "Eli", git_sync::HostRole::Member}}, {1, false, "member", "eli"},
       {{"eli|Eli|member"}, now, 0, "", std::string("owner|removed|") + kJoined + "|" + kEarlier + "|2026-04-01"}},
      {"an active row that already matches keeps its stamp", member_row("member", "active", kEarlier),
       git_sync::HostRole::Member, People{}, {0, false, "member", "eli"},
       {{}, now, 0, "eli|member|" + now, std::string("member|active|") + kJoined + "|" + kEarlier + "|"}},
      {"a new role changes an active row", member_row("member", "active", kEarlier), git_sync::HostRole::Owner, People{},
       {0, false, "owner", "eli"}, {{}, now, 0, "eli|owner|" + now, std::string("owner|active|") + kJoined + "|" + now + "|"}},
      {"a removed row is active again", member_row("member", "removed", kEarlier), git_sync::HostRole::Owner, People{},
       {0, false, "owner", "eli"}, {{}, now, 0, "eli|owner|" + now, std::string("owner|active|") + kJoined + "|" + now + "|"}},
      {"not listed and no row: inserted as removed", "", std::nullopt, People{}, {0, false, std::nullopt, "eli"},
       {{}, now, 0, "eli||" + now, "member|removed|" + now + "|" + now + "|"}},
      {"not listed: an active row is removed and the cached role cleared",
       member_row("owner", "active", kEarlier) +
           "INSERT INTO space_host_me (space_id, user_id, login, role, checked_at) VALUES ('team-notes', 'user-2', "
           "'eli', 'owner', '2026-04-01T08:00:00.000Z');",
       std::nullopt, People{}, {0, false, std::nullopt, "eli"},
       {{}, now, 0, "eli||" + now, std::string("owner|removed|") + kJoined + "|" + now + "|"}},
      {"not listed: a removed row keeps its stamps", member_row("member", "removed", kEarlier), std::nullopt, People{},
       {0, false, std::nullopt, "eli"}, {{}, now, 0, "eli||" + now, std::string("member|removed|") + kJoined + "|" + kEarlier + "|"}},
      {"a stamp from a clock ahead is followed by 1 ms more (re-activation)", member_row("member", "removed", kFuture),
       git_sync::HostRole::Member, People{}, {0, false, "member", "eli"},
       {{}, now, 0, "eli|member|" + now, std::string("member|active|") + kJoined + "|2026-05-01T13:00:00.001Z|"}},
      {"a stamp from a clock ahead is followed by 1 ms more (removal)", member_row("member", "active", kFuture),
       std::nullopt, People{}, {0, false, std::nullopt, "eli"},
       {{}, now, 0, "eli||" + now, std::string("member|removed|") + kJoined + "|2026-05-01T13:00:00.001Z|"}},
      {"without a signed-in user only the list is stored", member_row("member", "removed", kEarlier), std::nullopt,
       People{{"zoe", "Zoe", git_sync::HostRole::Member}}, {1, false, std::nullopt, "eli"},
       {{"zoe|Zoe|member"}, now, 0, "", std::string("member|removed|") + kJoined + "|" + kEarlier + "|"}, false},
  };
  for (const auto& c : cases) {
    // The reset and the case's own rows go in as one batch, reset first, so that nothing from the
    // previous case counts as already cached.
    sql("DELETE FROM space_host_members; DELETE FROM space_host_me; DELETE FROM space_members WHERE space_id = "
        "'team-notes'; UPDATE organizations SET host_members_at = NULL, host_members_stale = 0;" +
        c.before);
    t.clock->set(at(kNow));
    const auto user = c.with_user ? std::optional<std::string_view>(kCacheUser) : std::nullopt;
    EXPECT_EQ(store(user, c.my_role, c.members), c.report) << c.what;
    EXPECT_EQ(state(), c.after) << c.what;
  }
}

// The listing is empty and the store is given only the login, so the name must come from what the
// database already holds about the user.
TEST_F(MemberCacheTest, ANewRowTakesTheUsersName) {
  t.clock->set(at(kNow));
  store(kCacheUser, git_sync::HostRole::Member, People{});
  db::with_database(t->database(), [&](db::Connection& c) {
    EXPECT_EQ(c.query_text("SELECT display_name FROM space_members WHERE user_id = 'user-2'"), "Eli Etch");
  });
}

TEST_F(MemberCacheTest, SignedOutWritesNothing) {
  // An active member is seeded as well as a list: a store that took the missing role for "not
  // listed" would remove that member and change the state.
  sql(kCachedOld + member_row("member", "active", kEarlier));
  const CacheState before = state();
  t.clock->set(at(kNow));
  try {
    store(kCacheUser, std::nullopt, git_sync::HostCheckFailure::signed_out(kTarget));
    // Without this line a store that returned normally would skip the catch block and its message
    // check.
    ADD_FAILURE() << "a signed-out listing was stored";
  } catch (const AppError& e) {
    EXPECT_EQ(e.display(),
              "The host did not list the team: Needs your sign-in: gitlab.example.com no longer accepts the stored one.");
  }
  EXPECT_EQ(state(), before);
}

// The list and the account's answer belong to one transaction. If the list were committed on its
// own, "zoe" would have replaced "old" by the time the trigger aborts the second write.
TEST_F(MemberCacheTest, AFailedStatementRollsEverythingBack) {
  sql(kCachedOld);
  const CacheState before = state();
  // The account's answer fails after the list was written.
  sql("CREATE TRIGGER refuse_me BEFORE INSERT ON space_host_me BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  t.clock->set(at(kNow));
  EXPECT_THROW(store(kCacheUser, git_sync::HostRole::Member, People{{"zoe", "Zoe", git_sync::HostRole::Member}}), AppError);
  EXPECT_EQ(state(), before);
}

TEST_F(MemberCacheTest, FreshnessLastsFiveMinutesFromTheLaterStamp) {
  struct Case {
    std::string what;
    std::string before;
    bool with_user;
    std::string now;
    bool fresh;
  };
  // With this stamp alone, the list counts for a check without a user but not for one with a user.
  const std::string listed = "UPDATE organizations SET host_members_at = '2026-05-01T12:00:00.000Z';";
  // The role is NULL on purpose: the time of the answer is what counts for freshness, whatever the
  // answer was.
  const std::string checked = "INSERT INTO space_host_me (space_id, user_id, login, role, checked_at) VALUES "
                              "('team-notes', 'user-2', 'eli', NULL, '2026-05-01T12:00:00.000Z');";
  // The window excludes its end: 299,999 ms after the stamp is fresh, 300,000 ms is not. With a
  // user, the later stamp decides: listed at 11:00 and checked at 12:00 is still fresh at 12:04,
  // since only four minutes have passed. A future stamp counts as fresh, and one that cannot be
  // parsed counts as never listed.
  const std::vector<Case> cases = {
      {"never listed", "", false, "2026-05-01T12:00:00.000Z", false},
      {"at 4:59", listed, false, "2026-05-01T12:04:59.000Z", true},
      {"at 4:59.999", listed, false, "2026-05-01T12:04:59.999Z", true},
      {"at 5:00", listed, false, "2026-05-01T12:05:00.000Z", false},
      {"a user without an answer of their own", listed, true, "2026-05-01T12:01:00.000Z", false},
      {"the user's answer after a refused listing, 4:59", checked, true, "2026-05-01T12:04:59.000Z", true},
      {"the user's answer after a refused listing, 5:00", checked, true, "2026-05-01T12:05:00.000Z", false},
      {"the later of the two stamps",
       checked + "UPDATE organizations SET host_members_at = '2026-05-01T11:00:00.000Z';", true,
       "2026-05-01T12:04:00.000Z", true},
      {"a stamp in the future", "UPDATE organizations SET host_members_at = '2026-05-02T00:00:00.000Z';", false,
       "2026-05-01T12:00:00.000Z", true},
      {"a stamp that does not read", "UPDATE organizations SET host_members_at = 'soon';", false,
       "2026-05-01T12:00:00.000Z", false},
  };
  for (const auto& c : cases) {
    sql("DELETE FROM space_host_me; UPDATE organizations SET host_members_at = NULL;" + c.before);
    t.clock->set(at(c.now));
    EXPECT_EQ(fresh(c.with_user ? std::optional<std::string_view>(kCacheUser) : std::nullopt), c.fresh) << c.what;
  }
  // A refused listing leaves host_members_at alone and counts through the user's answer.
  sql("DELETE FROM space_host_me; UPDATE organizations SET host_members_at = NULL;");
  t.clock->set(at(kNow));
  store(kCacheUser, git_sync::HostRole::Member, git_sync::HostCheckFailure::no_access(kTarget));
  t.clock->set(at("2026-05-01T12:04:59.000Z"));
  EXPECT_TRUE(fresh(kCacheUser));
  // Without a user only host_members_at could count, and the refused listing left it NULL.
  EXPECT_FALSE(fresh(std::nullopt));
  db::with_database(t->database(), [&](db::Connection& c) {
    // An unknown space is answered with false, not with an exception.
    EXPECT_FALSE(host_members_are_fresh(c, *t.clock, "no-such-space", std::nullopt));
  });
}

// The JSON is compared as text so that the order of the keys counts. A missing role is written as
// null instead of being left out.
TEST_F(MemberCacheTest, TheReportKeepsItsKeyOrder) {
  EXPECT_EQ(dump_compact(host_members_report_json({3, false, "reader", "eli"})),
            R"({"listed":3,"stale":false,"my_role":"reader","my_login":"eli"})");
  EXPECT_EQ(dump_compact(host_members_report_json({0, true, std::nullopt, ""})),
            R"({"listed":0,"stale":true,"my_role":null,"my_login":""})");
}

}  // namespace
}  // namespace zelt::team
