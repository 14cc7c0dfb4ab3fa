// A team space's git sync asks the team's host for its people: the repository
// on a git server over HTTPS that is either the GitHub web host (the API on a
// fake GitHub beside it) or a GitLab server (its API routes served beside the
// repositories).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/db/slot.h"
#include "git_sync/repository_fixture.h"
#include "git_sync/run/git_sync_run.h"
#include "git_sync/run/sync_run_report.h"
#include "git_sync/remote/https_fixture.h"
#include "support/fake_github.h"
#include "support/fake_gitlab.h"
#include "support/git_command.h"
#include "support/git_https_server.h"
#include "support/test_certificates.h"
#include "support/test_core.h"
#include "sync/space/sync_states.h"
#include "team/host/host_fakes_fixture.h"

namespace zelt::team {
namespace {

using testing::FakeGithub;
using testing::FakeGitlab;
using testing::GitHttpsServer;
using testing::kGitToken;
using testing::kUser;
using testing::TestHttpAnswer;

constexpr const char* kTeam = "2b3c4d5e-1c2d-4e3f-8a9b-0c1d2e3f4a5b";

enum class Host { Github, Gitlab };

// GoogleTest puts this into the test's name, where only letters, digits and underscores are
// allowed.
std::string host_name(const ::testing::TestParamInfo<Host>& info) {
  return info.param == Host::Github ? "GitHub" : "GitLab";
}

struct TeamSyncRunTest : ::testing::TestWithParam<Host> {
  // The signed-in user and the member row go together: a run changes the membership of the account
  // that is signed in, here "user-2".
  TeamSyncRunTest() {
    t.setup();
    sync::set_context_org(*t, std::string(kUser));
    sql(std::string("INSERT INTO organizations (id, name, slug, kind) VALUES ('") + kTeam +
        "', 'Notes', 'notes', 'team');"
        "INSERT INTO space_members (space_id, user_id, role, status) VALUES ('" +
        kTeam + "', 'user-2', 'member', 'active');");
  }

  bool on_github() const { return GetParam() == Host::Github; }

  // Called while `t` is being constructed, so it may use only members declared before `t`.
  AppConfig hosts() {
    AppConfig config = github.config();
    // On GitHub the git server is the web host; for GitLab it is a server of
    // its own and GitHub stays elsewhere.
    if (on_github()) config.hosts.github_web = git.origin() + "/";
    config.hosts.git_connect_limit = std::chrono::seconds(10);
    config.hosts.git_idle_limit = std::chrono::seconds(20);
    return config;
  }

  // This is both the project's path on the host and the path of the repository on the git server,
  // so it has to agree with the name given to `bare`.
  std::string project() const { return on_github() ? "ada/notes" : "group/notes"; }
  // Error messages name the host without its scheme, so the expected text is built from the same
  // short form.
  std::string host_label() const { return git.origin().substr(std::string_view("https://").size()); }

  // The team with the account "eli" as a member (or not listed at all) and
  // `others` beside it.
  void serve_team(bool listed, int others) {
    if (on_github()) {
      github.serve_team("ada", "notes", "eli", listed ? "write" : "", FakeGithub::generated_collaborators(others));
      return;
    }
    // The list and the route for the single member have to tell the same story: an account that is
    // not listed is missing here and gets a 404 below.
    auto people = FakeGitlab::generated_members(others);
    if (listed) people.push_back(FakeGitlab::member("eli", "Eli", 30));
    // The git server routes by path; serve the project under its encoded and
    // its decoded form alike.
    for (const std::string base : {"/api/v4/projects/group%2Fnotes", "/api/v4/projects/group/notes"}) {
      git.serve(base, TestHttpAnswer{.body = R"({"id":41,"path_with_namespace":"group/notes"})"});
      git.serve(base + "/members/all/7",
                listed ? TestHttpAnswer{.body = R"({"id":7,"username":"eli","access_level":30})"}
                       : TestHttpAnswer{.status = 404, .body = R"({"message":"404 Not found"})"});
      // The whole team goes out as a single page.
      git.serve(base + "/members/all",
                TestHttpAnswer{.body = dump_compact(Json(people)), .headers = {{"x-next-page", ""}}});
    }
    // Id 7 is the one asked for under members/all, so the two have to stay equal.
    git.serve("/api/v4/user", TestHttpAnswer{.body = R"({"id":7,"username":"eli"})"});
  }

  // Requests the team's host answered about its people.
  std::size_t host_requests() {
    // The fake GitHub is a server apart from the git server, so its requests are all API calls.
    // The GitLab server also receives the git traffic, which the path prefix keeps out of the
    // count.
    if (on_github()) return github.server().requests().size();
    std::size_t n = 0;
    for (const auto& r : git.requests()) n += r.path.starts_with("/api/v4/");
    return n;
  }

  // The fields are given by position and must follow their order in GitSyncRequest. The runner
  // works on the database of `t`, so the tests read the same rows that a run writes.
  git_sync::GitSyncRequest request() {
    auto config = testing::test_git_config(git.url(project() + ".git"));
    config.host_kind = on_github() ? "github" : "gitlab";
    return git_sync::GitSyncRequest{std::string(kGitToken),
                                    t.data_dir,
                                    kTeam,
                                    t->config().version,
                                    sync::DatabaseRunner(t->database()),
                                    {},
                                    git_sync::SpaceSyncDir{kTeam, git_sync::team_sync_root(t.data_dir) / kTeam, true},
                                    config,
                                    sync::MachineIdentity{"m-a", "Lab Mac", "2026-01-01T00:00:00.000Z"},
                                    git_sync::SyncMode::Sync};
  }
  git_sync::SyncRunReport run() { return git_sync::run_git_sync(*t, request()); }
  std::string run_error() {
    return testing::error_of([&] { run(); });
  }

  void sql(const std::string& text) {
    db::with_database(t->database(), [&](db::Connection& c) { c.exec_batch(text); });
  }
  std::vector<std::string> column(const std::string& query) {
    std::vector<std::string> out;
    db::with_database(t->database(), [&](db::Connection& c) {
      c.for_each(query, {}, [&](db::Statement& s) { out.push_back(s.text(0)); });
    });
    return out;
  }
  // A missing or doubled row comes back as text such as "rows: 0", which makes a readable mismatch
  // instead of an access past the end.
  std::string member_status() {
    const auto rows = column(std::string("SELECT status FROM space_members WHERE space_id = '") + kTeam +
                             "' AND user_id = 'user-2'");
    return rows.size() == 1 ? rows[0] : "rows: " + std::to_string(rows.size());
  }

  // The order of these members matters. The folder must exist before the repository is made in it,
  // the repository before the server that offers it, and both servers before `t`, whose
  // configuration contains their addresses. Destruction runs backwards, so the core goes away
  // while the servers are still there.
  testing::TempDir tmp;
  std::filesystem::path bare = testing::make_bare_repository(tmp / "served", on_github() ? "ada/notes.git"
                                                                                           : "group/notes.git");
  GitHttpsServer git{GitHttpsServer::Options{.root = tmp / "served", .token = kGitToken}};
  FakeGithub github;
  testing::TestCore t{hosts()};
};

TEST_P(TeamSyncRunTest, ARunKeepsTheHostsPeopleSortedByLoginAndReportsThem) {
  serve_team(true, 3);
  const auto report = run();
  ASSERT_TRUE(report.host_members);
  // The three generated people and the account itself make 4.
  EXPECT_EQ(*report.host_members, (HostMembersReport{4, false, "member", "eli"}));
  EXPECT_EQ(git_sync::run_report_declared_json(report)["host_members"],
            Json::parse(R"({"listed":4,"stale":false,"my_role":"member","my_login":"eli"})"));
  EXPECT_EQ(column("SELECT login FROM space_host_members ORDER BY rowid"),
            (std::vector<std::string>{"eli", "person-0001", "person-0002", "person-0003"}));
  // Asking for the people comes on top of the git sync, so the run must still have pushed.
  EXPECT_TRUE(report.pushed);
}

TEST_P(TeamSyncRunTest, ASecondRunWithinFiveMinutesAsksTheHostNothing) {
  serve_team(true, 2);
  ASSERT_TRUE(run().host_members);
  const auto asked = host_requests();
  // One millisecond short of the 300,000 ms after which the host would be asked again.
  t.clock->advance(std::chrono::milliseconds(299'999));
  const auto again = run();
  // A run that did not ask leaves the report empty and the JSON key out, which keeps it apart from
  // a host that listed nobody.
  EXPECT_FALSE(again.host_members);
  EXPECT_FALSE(git_sync::run_report_declared_json(again).contains("host_members"));
  EXPECT_EQ(host_requests(), asked);
}

TEST_P(TeamSyncRunTest, WhenTheHostStopsListingTheAccountTheRunFailsAndTheMemberIsRemoved) {
  serve_team(true, 2);
  ASSERT_TRUE(run().host_members);
  // The first answer must be out of date, or the second run would not ask and would not notice the
  // change.
  t.clock->advance(std::chrono::minutes(5));
  serve_team(false, 2);
  EXPECT_EQ(run_error(), "The team's host no longer lists you in this project (" + project() + " on " +
                             host_label() + "). Ask your administrator for access to it.");
  // The run fails, yet the removal and the shorter list stay in the database.
  EXPECT_EQ(member_status(), "removed");
  EXPECT_EQ(column("SELECT login FROM space_host_members ORDER BY rowid"),
            (std::vector<std::string>{"person-0001", "person-0002"}));
}

TEST_P(TeamSyncRunTest, AFetchRefusedAsNoAccessEndsTheMembershipOnlyWhenARoleWasRecorded) {
  struct Case {
    std::string what;
    std::string prepare;
    bool signed_in;
    bool lost;
  };
  // A refused fetch alone does not show that access was lost, as the address may simply be wrong.
  // Only a role recorded earlier for the signed-in account turns it into the end of the
  // membership. Each '{}' is filled with the space's id; "SELECT 1" has none and changes nothing.
  const std::vector<Case> cases = {
      {"a recorded role", "INSERT INTO space_host_me (space_id, user_id, login, role, checked_at) VALUES ('{}', "
                          "'user-2', 'eli', 'member', '2026-01-01T00:00:00.000Z')",
       true, true},
      {"a row without a role", "INSERT INTO space_host_me (space_id, user_id, login, role, checked_at) VALUES ('{}', "
                               "'user-2', 'eli', NULL, '2026-01-01T00:00:00.000Z')",
       true, false},
      {"nothing recorded", "SELECT 1", true, false},
      {"no one signed in", "INSERT INTO space_host_me (space_id, user_id, login, role, checked_at) VALUES ('{}', "
                           "'user-2', 'eli', 'member', '2026-01-01T00:00:00.000Z')",
       false, false},
  };
  // The status applies to the git server for the whole test, so the fetch of each case is refused.
  git.answer_status(404);
  for (const auto& c : cases) {
    // The first case ends with the member removed, so the status has to be set back before each
    // run. The statement is only known at run time, hence fmt::runtime.
    sql(std::string("DELETE FROM space_host_me; UPDATE space_members SET status = 'active';") +
        fmt::format(fmt::runtime(c.prepare), kTeam));
    sync::set_context_org(*t, c.signed_in ? std::optional<std::string>(kUser) : std::nullopt);
    const std::string error = run_error();
    // The git error appears in all cases; a lost membership only puts its own sentence in front
    // and keeps the cause in brackets.
    ASSERT_TRUE(error.find("No access to the repository: the repository was not found (") != std::string::npos)
        << c.what << ": " << error;
    EXPECT_EQ(error.starts_with("The team's host no longer lists you in this project: the host no longer admits "
                                "this sign-in to the project, so this space is no longer yours on this computer; the "
                                "space switcher offers to remove its data. (No access to the repository"),
              c.lost)
        << c.what << ": " << error;
    EXPECT_EQ(member_status(), c.lost ? "removed" : "active") << c.what;
    // With the account signed in no role is left: it was either cleared or not there to begin
    // with. With no one signed in the recorded role belongs to nobody present, so it stays and
    // counts as 1.
    EXPECT_EQ(column("SELECT COUNT(*) FROM space_host_me WHERE role IS NOT NULL"),
              std::vector<std::string>{c.signed_in ? "0" : "1"})
        << c.what;
  }
  // The decision rests on the refused fetch and the recorded role, without a question to the
  // host's API.
  EXPECT_EQ(host_requests(), 0u);
}

// Each test above runs once per host, on a fixture of its own.
INSTANTIATE_TEST_SUITE_P(BothHosts, TeamSyncRunTest, ::testing::Values(Host::Github, Host::Gitlab), host_name);

}  // namespace
}  // namespace zelt::team
