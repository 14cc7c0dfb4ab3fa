/*
 * Runs refresh_host_members against fake GitHub and GitLab servers and reads the result back from
 * the database. A refresh gives a report when an answer was stored, nothing when the host was not
 * asked or gave no useful answer, and an AppError when the host no longer lists the account. The
 * tests script the server, refresh, move the clock and refresh again. The clock matters because a
 * stored answer holds back further requests for five minutes.
 */
#include "team/host/members_refresh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/db/slot.h"
#include "team/host/host_fakes_fixture.h"

namespace zelt::team {
namespace {

using testing::FakeGithub;
using testing::FakeGitlab;
using testing::kHostToken;
using testing::kUser;
using testing::TestHttpAnswer;

// Several SQL strings below spell this id out, so a new value has to be changed there too.
constexpr const char* kSpace = "team-notes";

struct MembersRefreshTest : testing::HostFakesFixture {
  // The member starts out active, so the tests can tell a removal by the host from a row that was
  // left alone.
  void SetUp() override {
    t.setup();
    sql(std::string("INSERT INTO organizations (id, name, slug, kind) VALUES ('") + kSpace +
        "', 'Notes', 'notes', 'team');"
        "INSERT INTO space_members (space_id, user_id, role, status) VALUES ('team-notes', 'user-2', 'member', "
        "'active');");
  }
  void sql(const std::string& text) {
    db::with_database(t->database(), [&](db::Connection& c) { c.exec_batch(text); });
  }
  // Values are read as text, which is why counts are compared with strings such as "3". The order
  // is whatever the query asks for; ORDER BY rowid shows the order of insertion.
  std::vector<std::string> column(const std::string& query) {
    std::vector<std::string> out;
    db::with_database(t->database(), [&](db::Connection& c) {
      c.for_each(query, {}, [&](db::Statement& s) { out.push_back(s.text(0)); });
    });
    return out;
  }
  HostMembersRequest github_request() { return {kSpace, true, github_remote(), "github", kHostToken, kUser}; }
  HostMembersRequest gitlab_request() { return {kSpace, true, gitlab_remote(), "gitlab", kHostToken, kUser}; }
  // Adding up both servers also catches a request that went to the wrong host.
  std::size_t requests() { return github.server().requests().size() + gitlab.requests().size(); }
  // Gives "ok" when nothing was thrown, so a refresh that should have been refused shows up as a
  // plain text mismatch.
  std::string refusal(const HostMembersRequest& request) {
    try {
      refresh_host_members(*t.core, request);
      return "ok";
    } catch (const AppError& e) {
      return e.display();
    }
  }
};

TEST_F(MembersRefreshTest, ASyncOfATeamSpaceKeepsTheHostsPeopleSortedByLogin) {
  struct Case {
    std::string what;
    bool on_gitlab;
  };
  for (const Case& c : std::vector<Case>{{"GitHub", false}, {"GitLab", true}}) {
    // Both stamps have to go, or the GitHub answer would still be fresh and GitLab would not be
    // asked.
    sql("DELETE FROM space_host_members; DELETE FROM space_host_me; UPDATE organizations SET host_members_at = NULL;");
    std::optional<HostMembersReport> report;
    if (c.on_gitlab) {
      gitlab.serve_team("group/notes", "eli", 30,
                        {FakeGitlab::member("zoe", "Zoe", 40), FakeGitlab::member("bob", "Bob", 20)});
      report = refresh_host_members(*t.core, gitlab_request());
    } else {
      github.serve_team("ada", "notes", "eli", "write",
                        {FakeGithub::collaborator("zoe", "Zoe", "admin"), FakeGithub::collaborator("bob", "Bob", "read")});
      report = refresh_host_members(*t.core, github_request());
    }
    ASSERT_TRUE(report) << c.what;
    EXPECT_EQ(dump_compact(host_members_report_json(*report)),
              R"({"listed":3,"stale":false,"my_role":"member","my_login":"eli"})")
        << c.what;
    EXPECT_EQ(column("SELECT login || ':' || role FROM space_host_members WHERE space_id = 'team-notes' ORDER BY rowid"),
              (std::vector<std::string>{"bob:reader", "eli:member", "zoe:owner"}))
        << c.what;
  }
}

TEST_F(MembersRefreshTest, TheHostIsAskedAtMostOnceInFiveMinutes) {
  github.serve_team("ada", "notes", "eli", "write", FakeGithub::generated_collaborators(3));
  ASSERT_TRUE(refresh_host_members(*t.core, github_request()));
  const auto asked = requests();
  // Five minutes are 300,000 ms, so this stops 1 ms short of the limit and the next step lands
  // exactly on it.
  t.clock->advance(std::chrono::milliseconds(299'999));
  EXPECT_EQ(refresh_host_members(*t.core, github_request()), std::nullopt);
  EXPECT_EQ(requests(), asked);
  t.clock->advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(refresh_host_members(*t.core, github_request()));
  EXPECT_GT(requests(), asked);
}

TEST_F(MembersRefreshTest, WhenTheHostStopsListingTheAccountTheSyncStops) {
  gitlab.serve_team("group/notes", "eli", 30, FakeGitlab::generated_members(2));
  ASSERT_TRUE(refresh_host_members(*t.core, gitlab_request()));
  // Without this step the second refresh would be skipped as fresh and no refusal would come.
  t.clock->advance(std::chrono::minutes(5));
  gitlab.serve_team("group/notes", "eli", std::nullopt, FakeGitlab::generated_members(2));
  EXPECT_EQ(refusal(gitlab_request()), "The team's host no longer lists you in this project (group/notes on " +
                                           gitlab.short_name() + "). Ask your administrator for access to it.");
  // The removal and the new list are kept although the refresh throws: the answer is stored first
  // and the error raised afterwards.
  EXPECT_EQ(column("SELECT status FROM space_members WHERE space_id = 'team-notes' AND user_id = 'user-2'"),
            std::vector<std::string>{"removed"});
  // The account's row stays with its role cleared, which COALESCE turns into "none".
  EXPECT_EQ(column("SELECT COALESCE(role, 'none') FROM space_host_me WHERE user_id = 'user-2'"),
            std::vector<std::string>{"none"});
  EXPECT_EQ(column("SELECT login FROM space_host_members ORDER BY rowid"),
            (std::vector<std::string>{"person-0001", "person-0002"}));
}

TEST_F(MembersRefreshTest, NothingIsAskedWithoutATeamProjectAndAToken) {
  // The team is served so that a request sent by mistake would get a proper answer and be counted.
  github.serve_team("ada", "notes", "eli", "write", {});
  struct Case {
    std::string what;
    HostMembersRequest request;
  };
  // Each case breaks the conditions for asking in its own way: not a team space, a host kind
  // without a member listing, a folder in place of a server, or no token.
  const std::vector<Case> cases = {
      {"the personal space", {kSpace, false, github_remote(), "github", kHostToken, kUser}},
      {"another host", {kSpace, true, "https://git.example.com/ada/notes.git", "other", kHostToken, kUser}},
      {"a shared folder", {kSpace, true, "/srv/notes", "share", kHostToken, kUser}},
      {"no stored token", {kSpace, true, github_remote(), "github", std::nullopt, kUser}},
  };
  for (const auto& c : cases) EXPECT_EQ(refresh_host_members(*t.core, c.request), std::nullopt) << c.what;
  EXPECT_EQ(requests(), 0u);
}

TEST_F(MembersRefreshTest, AHostWithoutAUsefulAnswerIsOnlyLogged) {
  struct Case {
    std::string what;
    std::function<void()> script;
    std::string warning;
  };
  const std::vector<Case> cases = {
      {"the access check failed",
       [&] { github.server().serve("/user", TestHttpAnswer{.status = 401, .body = "{}"}); },
       "[sync] the host did not answer about members: Needs your sign-in: " + github.server().origin().substr(8) +
           " no longer accepts the stored one."},
      {"a page failed",
       [&] { github.server().serve("/repos/ada/notes/collaborators", TestHttpAnswer{.status = 502, .body = "{}"}); },
       "[sync] the host did not list the team: Other { host: \"" + github.server().origin().substr(8) +
           "\", status: 502 }"},
  };
  for (const auto& c : cases) {
    // Serving the team anew undoes the 401 on /user, so the second case gets past the access
    // check. The clock can stand still, since a failed refresh stores no stamp that would hold
    // back the next one.
    github.serve_team("ada", "notes", "eli", "write", {});
    c.script();
    EXPECT_EQ(refresh_host_members(*t.core, github_request()), std::nullopt) << c.what;
    EXPECT_TRUE(t.log->contains(LogLevel::Warn, c.warning)) << c.what;
  }
  EXPECT_EQ(column("SELECT COUNT(*) FROM space_host_me"), std::vector<std::string>{"0"});
  EXPECT_EQ(column("SELECT status FROM space_members WHERE user_id = 'user-2'"), std::vector<std::string>{"active"});
  // The token goes out with the requests, so the log lines of the failures are searched for it.
  for (const auto& line : t.log->lines()) EXPECT_EQ(line.message.find(kHostToken), std::string::npos) << line.message;
}

TEST_F(MembersRefreshTest, ARefusedListStaysAndIsMarkedStale) {
  github.serve_team("ada", "notes", "eli", "admin", FakeGithub::generated_collaborators(2));
  ASSERT_TRUE(refresh_host_members(*t.core, github_request()));
  t.clock->advance(std::chrono::minutes(5));
  // Only the list is refused; the account's own access can still be read, which is why the report
  // carries the role "owner".
  github.server().serve("/repos/ada/notes/collaborators", TestHttpAnswer{.status = 403, .body = "{}"});
  auto report = refresh_host_members(*t.core, github_request());
  ASSERT_TRUE(report);
  // The 0 counts the people in this answer, not the three cached rows, which are the two generated
  // people and "eli".
  EXPECT_EQ(*report, (HostMembersReport{0, true, "owner", "eli"}));
  EXPECT_EQ(column("SELECT host_members_stale FROM organizations WHERE id = 'team-notes'"),
            std::vector<std::string>{"1"});
  EXPECT_EQ(column("SELECT COUNT(*) FROM space_host_members"), std::vector<std::string>{"3"});
}

}  // namespace
}  // namespace zelt::team
