// Connecting a space to a private repository of the GitHub sign-in through
// git_sync_github_connect: the repository's name, its reuse or making, what
// GitHub's refusals become, and the space's git.json and first sync after it.
#include <gtest/gtest.h>

#include "core/json.h"
#include "git_sync/connect/connect_fixture.h"
#include "git_sync/github_sign_in/pending_sign_in.h"
#include "git_sync/hosts.h"
#include "git_sync/keychain_entries.h"
#include "support/github_git_origin.h"
#include "sync/space/machine_identity.h"

namespace zelt::git_sync {
namespace {

using testing::ConnectingComputer;
using testing::FakeGithub;
using testing::kConnectTeam;
using testing::TestHttpAnswer;

// Drives the git_sync_github_connect command against a local server that plays both GitHub's API
// and the git host. A sign-in is placed as pending or in the keychain, the command runs, and the
// recorded requests show how far it got. The order matters throughout: the sign-in is settled
// first, then the name is checked, then the repository is looked up, made if absent, and finally
// synced into. Failures are therefore checked by their message and also by which requests were
// never sent.
constexpr const char* kToken = "gho_device";
constexpr const char* kNameRule = "Repository names use letters, digits, hyphens, underscores and dots";

// Points the host settings at the test server, so the code under test takes that server for
// GitHub.
AppConfig config_of(const testing::GithubGitOrigin& origin) {
  AppConfig config;
  config.hosts = origin.hosts();
  return config;
}

class GithubConnectTest : public ::testing::Test {
 protected:
  // Relies on the declaration order of the members below: the origin serves a folder inside tmp,
  // and the laptop's settings come from the origin.
  GithubConnectTest() : origin(tmp / "served", kToken), laptop(config_of(origin), "Lab") {
    origin.github().sign_in_as("tester");
  }

  Answer connect(const std::optional<std::string>& repo_name = std::nullopt, const std::string& space = "org-1") {
    Json args{{"org_id", space}};
    // Without a name the key is left out altogether, which is different from sending an empty
    // name; the first test covers an explicit null.
    if (repo_name) args["repo_name"] = *repo_name;
    return laptop.tc.call("git_sync_github_connect", dump_compact(Json{{"args", args}}));
  }
  // Stands for a finished GitHub sign-in that no connect has used yet. It carries both login and
  // token, and a connect uses it up, so each further connect that needs one must call this again.
  void pend() { set_pending_github_sign_in(*laptop.tc, {"tester", StoredSignIn{.token = kToken}}); }
  std::vector<testing::RecordedRequest> to(const std::string& path) { return origin.github().requests_to(path); }
  // An exception from git or from reading its number counts as 0 commits, so a missing repository
  // or branch shows up as a failed expectation and not as an aborted test.
  int commits(const std::string& name) {
    try {
      return std::stoi(testing::run_git(origin.repository("tester", name), {"rev-list", "--count", "main"}));
    } catch (const std::exception&) {
      return 0;
    }
  }

  // Members are destroyed in reverse order, so the laptop goes before the server it talks to, and
  // the folder goes last.
  testing::TempDir tmp;
  testing::GithubGitOrigin origin;
  ConnectingComputer laptop;
};

TEST_F(GithubConnectTest, ThePersonalSpaceMakesZeltSyncAndSyncsIntoIt) {
  laptop.node("n-1");
  pend();
  // As the page sends it: no name and no join mode, both null.
  const Answer answer = laptop.tc.call("git_sync_github_connect",
                                       R"({"args":{"org_id":"org-1","repo_name":null,"join":null}})");
  ASSERT_TRUE(answer.ok) << answer.value;
  const Json result = answer.value;
  EXPECT_EQ(result["needs_choice"], false);
  EXPECT_EQ(result["report"]["pushed"], true) << result;

  const auto made = to("/user/repos");
  ASSERT_EQ(made.size(), 1u);
  // Compared as exact text, so any added, dropped or changed field fails. The parts that matter
  // most are private, which keeps the knowledge hidden, and auto_init false, which leaves the
  // repository without a commit of its own before the first sync.
  EXPECT_EQ(made[0].body,
            R"({"auto_init":false,"description":"Zelt sync: confidential engineering knowledge. Keep private.",)"
            R"("has_issues":false,"has_projects":false,"has_wiki":false,"name":"zelt-sync","private":true})");
  EXPECT_EQ(made[0].header("Authorization"), std::string("Bearer ") + kToken);
  EXPECT_EQ(made[0].header("Accept"), "application/vnd.github+json");
  // The lookup of the name carries the token as well; without it GitHub would answer for a private
  // repository as if it did not exist.
  EXPECT_EQ(to("/repos/tester/zelt-sync").front().header("Authorization"), std::string("Bearer ") + kToken);
  EXPECT_GE(commits("zelt-sync"), 1);

  const auto config = laptop.git_json();
  ASSERT_TRUE(config);
  // The author address is built from this machine's id, so commits can be told apart by computer
  // even where the names are alike.
  const auto machine = sync::load_machine_identity(*laptop.tc, laptop.tc.data_dir);
  EXPECT_EQ(config->remote, origin.origin() + "/tester/zelt-sync.git");
  EXPECT_EQ(config->transport, "https");
  EXPECT_EQ(config->branch, "main");
  EXPECT_EQ(config->username, "tester");
  EXPECT_EQ(config->author_name, "Zelt on Lab");
  EXPECT_EQ(config->author_email, machine.id + "@sync.zelt.invalid");
  EXPECT_EQ(config->host_kind, "github");
  EXPECT_TRUE(config->auto_sync);
  EXPECT_FALSE(config->token_rejected_at);
  // The token has moved: it is now in the keychain under the GitHub web address, and the pending
  // copy is gone.
  EXPECT_EQ(read_keychain_secret(*laptop.tc, github_web_address(laptop.tc->config().hosts)), kToken);
  EXPECT_FALSE(peek_pending_github_sign_in(*laptop.tc));
}

TEST_F(GithubConnectTest, ATeamSpaceMakesItsTeamRepositoryAndNamesItsMembersLogin) {
  laptop.join_team(kConnectTeam);
  const std::string name = "zelt-team-3c2b1a09";
  // The rights and the collaborator list are served before the connect, which for a team space
  // also has to learn which member the login belongs to.
  origin.github().grant("tester", name, "tester", "admin");
  origin.github().serve_collaborators("tester", name, {FakeGithub::collaborator("tester", "", "admin")});
  pend();
  const Answer answer = connect(std::nullopt, kConnectTeam);
  ASSERT_TRUE(answer.ok) << answer.value;
  const auto made = to("/user/repos");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(Json::parse(made[0].body)["name"], name);
  EXPECT_EQ(Json::parse(made[0].body)["description"],
            "Zelt team space: confidential engineering knowledge. Keep private; add only the team's members.");
  EXPECT_EQ(laptop.git_json(kConnectTeam)->remote, origin.origin() + "/tester/" + name + ".git");
  // The member row of this computer's own user must now hold the login and a time of change; the
  // count is 1 only if all the conditions meet in one row.
  EXPECT_EQ(laptop.count("SELECT COUNT(*) FROM space_members WHERE space_id = '" + std::string(kConnectTeam) +
                         "' AND user_id = 'org-1' AND github_login = 'tester' AND updated_at IS NOT NULL"),
            1);
}

TEST_F(GithubConnectTest, NamesOutsideTheRuleAreRefusedBeforeTheRepositoryIsAskedFor) {
  struct Case {
    std::string name;
    // True means that the name gets past the rule, not that the connect succeeds: every round ends
    // in an error.
    bool passes;
  };
  // The two long names mark the limit, with 100 characters allowed and 101 refused. The ï shows
  // that only plain ASCII letters count as letters.
  const Case cases[] = {
      {"my notes", false}, {"", false}, {" notes", false}, {std::string(101, 'a'), false},
      {"naïve", false},    {"a/b", false}, {std::string(100, 'a'), true}, {"Notes_2.v-1", true},
  };
  for (const auto& c : cases) {
    // Repeated in each round, because even a connect with a refused name uses up the pending
    // sign-in.
    pend();
    // A public repository of every allowed name: reaching it proves the name passed.
    origin.github().serve_repository("tester", c.name, false);
    // The server keeps its requests over all rounds, so only the difference tells whether this
    // name caused one.
    const auto before = origin.github().requests().size();
    const Answer answer = connect(c.name);
    ASSERT_FALSE(answer.ok) << c.name;
    if (c.passes) {
      EXPECT_TRUE(answer.value.get<std::string>().starts_with("A repository named " + c.name + " already exists")) << answer.value;
    } else {
      EXPECT_EQ(answer.value, kNameRule) << c.name;
      EXPECT_EQ(origin.github().requests().size(), before) << c.name;
    }
    EXPECT_FALSE(laptop.git_json()) << c.name;
  }
  EXPECT_TRUE(to("/user/repos").empty());
}

TEST_F(GithubConnectTest, AnExistingPrivateRepositoryIsReusedAndAPublicOneRefused) {
  // The lookup answer below only describes a repository; this makes the real one at the path of
  // its clone_url, so that the sync has somewhere to push.
  testing::make_bare_repository(tmp / "served", "tester/notes.git");
  origin.github().server().serve(
      "/repos/tester/notes",
      dump_compact(Json{{"private", true}, {"clone_url", origin.origin() + "/tester/notes.git"}}));
  origin.github().serve_repository("tester", "open", false);

  // Only one sign-in is placed for the two connects that follow.
  pend();
  const Answer open = connect("open");
  ASSERT_FALSE(open.ok);
  EXPECT_EQ(open.value,
            "A repository named open already exists in your account and is public. Make it private on GitHub, or "
            "choose another name.");
  EXPECT_FALSE(laptop.git_json());

  // The sign-in stored by the refused connect serves the next one.
  const Answer reused = connect("notes");
  ASSERT_TRUE(reused.ok) << reused.value;
  EXPECT_EQ(reused.value["report"]["pushed"], true);
  EXPECT_EQ(laptop.git_json()->remote, origin.origin() + "/tester/notes.git");
  // One request for both connects: the pending sign-in brings its login along, while the stored
  // token's login has to be asked for.
  EXPECT_EQ(to("/user").size(), 1u);
  EXPECT_TRUE(to("/user/repos").empty());
}

TEST_F(GithubConnectTest, GithubsRefusalsToMakeTheRepositoryAreNamed) {
  struct Case {
    TestHttpAnswer answer;
    std::string error;
  };
  // The rows follow the choice of the detail: the message inside errors comes first, then the
  // top-level message, then "unknown error" when the body is not JSON. A 201 is still a failure if
  // clone_url is missing or, like the 7 in the last row, not a string.
  const Case cases[] = {
      {{.status = 422,
        .body = R"({"message":"Repository creation failed.","errors":[{"message":"name already exists on this account"}]})"},
       "GitHub could not create the repository (HTTP 422): name already exists on this account"},
      {{.status = 422, .body = R"({"message":"Repository creation failed.","errors":[{"code":"custom"}]})"},
       "GitHub could not create the repository (HTTP 422): Repository creation failed."},
      {FakeGithub::rate_limited(),
       "GitHub could not create the repository (HTTP 403): API rate limit exceeded for user ID 4242."},
      {FakeGithub::too_many_requests(), "GitHub could not create the repository (HTTP 429): API rate limit exceeded"},
      {{.status = 500, .body = "<html>", .content_type = "text/html"},
       "GitHub could not create the repository (HTTP 500): unknown error"},
      {{.status = 201, .body = R"({"name":"zelt-sync","private":true})"}, "GitHub did not return the repository URL"},
      {{.status = 201, .body = R"({"name":"zelt-sync","clone_url":7})"}, "GitHub did not return the repository URL"},
  };
  for (const auto& c : cases) {
    // Sets this round's answer for the creation request; the lookup before it still finds no
    // repository.
    origin.github().server().serve("/user/repos", c.answer);
    pend();
    const Answer answer = connect();
    ASSERT_FALSE(answer.ok) << c.error;
    EXPECT_EQ(answer.value, c.error);
    // No refusal may leave a half-made connection behind.
    EXPECT_FALSE(laptop.git_json()) << c.error;
  }
}

TEST_F(GithubConnectTest, WithoutAnySignInNothingAboutTheRepositoryIsAsked) {
  const Answer answer = connect();
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "Sign in with GitHub first");
  // The missing sign-in is found locally, before anything is sent to GitHub.
  EXPECT_TRUE(origin.github().requests().empty());
  EXPECT_FALSE(laptop.git_json());
}

TEST_F(GithubConnectTest, AStoredSignInThatGithubRefusesStopsTheConnect) {
  // Only the keychain holds a token and nothing is pending, so the connect has to fall back on the
  // stored one.
  write_keychain_secret(*laptop.tc, github_web_address(laptop.tc->config().hosts), "gho_old");
  origin.github().server().serve("/user", R"({"message":"Bad credentials"})", 401);
  const Answer answer = connect();
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "Needs your sign-in: GitHub no longer accepts the stored one.");
  // The 401 ends the connect at the login request; the repository is not looked up with a token
  // that GitHub has refused.
  EXPECT_TRUE(to("/repos/tester/zelt-sync").empty());
}

TEST_F(GithubConnectTest, ThePendingSignInIsUsedUpEvenWhenTheConnectFailsLater) {
  pend();
  // The space breaks the name rule, so this connect fails after the sign-in is stored but before
  // any lookup.
  ASSERT_FALSE(connect("no spaces").ok);
  EXPECT_FALSE(peek_pending_github_sign_in(*laptop.tc));
  // The sign-in is not lost with the failure: the user can correct the name and connect again
  // without signing in anew.
  EXPECT_EQ(read_keychain_secret(*laptop.tc, github_web_address(laptop.tc->config().hosts)), kToken);
}

}  // namespace
}  // namespace zelt::git_sync
