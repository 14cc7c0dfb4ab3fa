// Connecting a space to a project on a GitLab server whose projects are git
// repositories on the same origin: the project found or made and protected,
// git.json written, and the first sync pushed there.
#include "team/gitlab/gitlab_connect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/files.h"
#include "git_sync/connect/connect_fixture.h"
#include "git_sync/keychain_entries.h"
#include "git_sync/sign_in_keys.h"
#include "support/gitlab_git_origin.h"
#include "git_sync/gitlab/gitlab_client.h"

namespace zelt::team {
namespace {

using testing::ConnectingComputer;
using testing::FakeGitlab;
using testing::GitlabGitOrigin;
using testing::RecordedRequest;
using testing::TestHttpAnswer;

constexpr const char* kToken = "glpat-connect";
constexpr const char* kJoinedTeam = "3c2b1a09-8f7e-4d6c-9b5a-4e3f2d1c0b9a";
// Compared with the request body as text, so the order of the members and the spacing count, not
// only the values.
constexpr const char* kCreation =
    R"({"name":"zelt-sync","path":"zelt-sync","visibility":"private","description":"Zelt sync: confidential )"
    R"(engineering knowledge. Keep private.","initialize_with_readme":false})";
constexpr const char* kProtection =
    R"({"name":"main","push_access_level":40,"merge_access_level":40,"allow_force_push":true})";

// A test starts a signed-in computer, sets the answers GitLab will give with make_projects and
// protect, and runs connect. Afterwards asked, body_of and git_requests read back what the server
// received, and the computer's git.json shows what was stored.
struct GitlabConnectTest : ::testing::Test {
  // Held by pointer so that a test can put a fresh server in its place. The helpers go through
  // origin() each time and thus use the current one; a computer made earlier keeps the old
  // server's address.
  std::unique_ptr<GitlabGitOrigin> server = std::make_unique<GitlabGitOrigin>(kToken);
  GitlabGitOrigin& origin() { return *server; }

  AppConfig config() {
    AppConfig c;
    c.hosts = origin().hosts();
    return c;
  }
  // A computer signed in to the server (or not), whose token belongs to "ada".
  std::unique_ptr<ConnectingComputer> computer(bool signed_in = true) {
    auto laptop = std::make_unique<ConnectingComputer>(config(), "Lab");
    // Stored under a key built from this server's base, the same base that connect passes as host.
    // When signed_in is false only the computer lacks the token; the server would still accept it.
    if (signed_in)
      git_sync::write_keychain_secret(*laptop->tc, git_sync::format_gitlab_sign_in_key(origin().base()), kToken);
    origin().gitlab().accept_token("ada", {"api"});
    return laptop;
  }
  Answer connect(ConnectingComputer& laptop, const std::string& space, std::optional<std::string> group = {}) {
    Json args{{"org_id", space}, {"host", origin().base()}};
    // Without a group the member is left out altogether rather than sent as null.
    if (group) args["group"] = *group;
    return laptop.tc.call("git_sync_gitlab_connect", dump_compact(Json{{"args", args}}));
  }
  // GitLab makes the project (a bare repository of that path) and answers this body.
  void make_projects(Json answer, int status = 201, bool makes_repository = true) {
    origin().gitlab().handle("POST", "/api/v4/projects", [this, answer, status, makes_repository](const RecordedRequest&) {
      // The repository is made before the answer goes out, because the first push follows it.
      // Answers that are refusals, or whose path is missing or not text, make no repository and
      // are sent as they are.
      if (makes_repository && answer.contains("path_with_namespace") && answer["path_with_namespace"].is_string())
        origin().project_repository(answer["path_with_namespace"].get<std::string>());
      return TestHttpAnswer{.status = status, .body = dump_compact(answer)};
    });
  }
  void protect(int project_id, int status = 201) {
    // The route is tied to this project id, so a protection asked for another id does not get this
    // answer.
    origin().gitlab().answer("POST", "/api/v4/projects/" + std::to_string(project_id) + "/protected_branches",
                           {.status = status, .body = "{}"});
  }
  // "METHOD target" of every request the GitLab routes received.
  std::vector<std::string> asked() {
    std::vector<std::string> out;
    for (const auto& r : origin().gitlab().requests())
      out.push_back(r.method + " " + r.target);
    return out;
  }
  // How many requests reached git rather than GitLab's routes.
  int git_requests() {
    int n = 0;
    // Both kinds of request arrive on the same origin, so the path tells them apart: whatever is
    // not under /api/ counts as git.
    for (const auto& r : origin().git().requests()) n += r.path.starts_with("/api/") ? 0 : 1;
    return n;
  }
  std::optional<std::string> body_of(const std::string& method, const std::string& target) {
    // The first match wins. Having no match gives nullopt, which tests use to show that a request
    // was not sent.
    for (const auto& r : origin().gitlab().requests())
      if (r.method == method && r.target == target) return r.body;
    return std::nullopt;
  }
};

TEST_F(GitlabConnectTest, ThePersonalSpaceGetsItsOwnProjectAndSyncsThere) {
  auto laptop = computer();
  make_projects(Json{{"id", 42}, {"path_with_namespace", "ada/zelt-sync"}});
  protect(42);
  const Answer answer = connect(*laptop, testing::kConnectSpace);
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value["needs_choice"], false);
  EXPECT_EQ(answer.value["report"]["pushed"], true);

  // The whole list is compared, so an extra, missing or reordered request fails. The project is
  // looked up before it is made, with the slash of its path written as %2F so that it stays one
  // segment.
  const std::vector<std::string> expected = {
      "GET /api/v4/user",
      "GET /api/v4/personal_access_tokens/self",
      "GET /api/v4/projects/ada%2Fzelt-sync",
      "POST /api/v4/projects",
      "POST /api/v4/projects/42/protected_branches",
  };
  EXPECT_EQ(asked(), expected);
  EXPECT_EQ(body_of("POST", "/api/v4/projects"), kCreation);
  EXPECT_EQ(body_of("POST", "/api/v4/projects/42/protected_branches"), kProtection);

  const auto config = laptop->git_json();
  ASSERT_TRUE(config);
  // The machine's part of the address is read back from the result, as the test cannot know it
  // beforehand. The comparison below therefore checks what follows the '@', and the size check the
  // length of the id.
  const std::string machine = config->author_email.substr(0, config->author_email.find('@'));
  git_sync::GitConfig wanted;
  wanted.remote = origin().base() + "/ada/zelt-sync.git";
  wanted.transport = "https";
  wanted.branch = "main";
  wanted.username = "oauth2";
  wanted.author_name = "Zelt on Lab";
  wanted.author_email = machine + "@sync.zelt.invalid";
  wanted.include = {.documents = true, .chats = true, .attachments = true};
  wanted.auto_sync = true;
  wanted.connected_at = "2026-03-01T00:00:00.000Z";
  wanted.host_kind = "gitlab";
  // Compares the complete config, so a changed default in any compared field shows up here.
  EXPECT_EQ(*config, wanted);
  EXPECT_EQ(machine.size(), 36u);
  // Searches the raw text of the file, so the token is found wherever it might end up, for
  // instance inside the remote's address.
  EXPECT_EQ(read_file_or_throw(laptop->sync_dir() / "git.json").find(kToken), std::string::npos);

  // The first sync pushed its manifest, signed in as GitLab expects.
  EXPECT_EQ(origin().commits("ada/zelt-sync"), 1);
  const auto users = origin().git().basic_users();
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(users.empty());
  for (const auto& user : users) EXPECT_EQ(user, "oauth2");
}

TEST_F(GitlabConnectTest, ATeamSpaceLivesInTheTrimmedGroup) {
  auto laptop = computer();
  laptop->join_team(kJoinedTeam);
  // The project's name is the prefix and the first eight characters of the space's id:
  // 3c2b1a09-8f7e-... gives zelt-team-3c2b1a09.
  const std::string path = "Eng/Tools/zelt-team-3c2b1a09";
  // The creation takes its namespace_id from this answer, which is why 314 is expected there. The
  // group typed below as "  /Eng/Tools/ " must lose its outer blanks and slashes but keep its
  // capitals and the inner slash to reach this route.
  origin().gitlab().answer("GET", "/api/v4/namespaces/Eng%2FTools", {.body = R"({"id":314,"full_path":"Eng/Tools"})"});
  make_projects(Json{{"id", 43}, {"path_with_namespace", path}});
  protect(43);
  const Answer answer = connect(*laptop, kJoinedTeam, "  /Eng/Tools/ ");
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(origin().commits(path), 1);
  EXPECT_EQ(laptop->git_json(kJoinedTeam)->remote, origin().base() + "/" + path + ".git");

  const auto requests = asked();
  // Gives the line's index, or the size of the list when the line was not asked.
  const auto position = [&](const std::string& line) {
    return static_cast<std::size_t>(std::find(requests.begin(), requests.end(), line) - requests.begin());
  };
  const auto lookup = position("GET /api/v4/projects/Eng%2FTools%2Fzelt-team-3c2b1a09");
  const auto group = position("GET /api/v4/namespaces/Eng%2FTools");
  const auto made = position("POST /api/v4/projects");
  // Shows that the creation was asked. With the two comparisons after it, this also proves that
  // the lookup and the group request are there, since a missing one would have the largest index.
  ASSERT_LT(made, requests.size());
  EXPECT_LT(lookup, group);
  EXPECT_LT(group, made);
  const Json creation = Json::parse(*body_of("POST", "/api/v4/projects"));
  EXPECT_EQ(creation["name"], "zelt-team-3c2b1a09");
  EXPECT_EQ(creation["description"],
            "Zelt team space: confidential engineering knowledge. Keep private; add only the team's members.");
  EXPECT_EQ(creation["namespace_id"], 314);
  EXPECT_EQ(creation.back(), 314);  // the last member, after the others in their order
}

TEST_F(GitlabConnectTest, AnExistingProjectIsReusedOnlyWhenPrivate) {
  const std::string lookup = FakeGitlab::project_target("ada/zelt-sync");
  {
    auto laptop = computer();
    // No creation route is set up, so the repository that the first sync pushes to has to be made
    // by hand.
    origin().project_repository("ada/zelt-sync");
    origin().gitlab().answer(
        "GET", lookup, {.body = R"({"id":9,"visibility":"private","path_with_namespace":"ada/zelt-sync"})"});
    const Answer answer = connect(*laptop, testing::kConnectSpace);
    ASSERT_TRUE(answer.ok) << answer.value;
    for (const auto& line : asked()) EXPECT_FALSE(line.starts_with("POST")) << line;
    EXPECT_EQ(laptop->git_json()->remote, origin().base() + "/ada/zelt-sync.git");
  }
  {
    // "internal" is refused as well: the rule is that the project is private, not merely that it
    // is not public.
    auto laptop = computer();
    origin().gitlab().answer(
        "GET", lookup, {.body = R"({"id":9,"visibility":"internal","path_with_namespace":"ada/zelt-sync"})"});
    // The server's record still holds the first connect's requests; counting from here looks at
    // the second one only.
    const auto before = asked().size();
    const Answer answer = connect(*laptop, testing::kConnectSpace);
    ASSERT_FALSE(answer.ok);
    EXPECT_EQ(answer.value, "A project named ada/zelt-sync already exists on " + origin().short_name() +
                                " and is not private. Make it private on GitLab, or name another group.");
    const auto requests = asked();
    for (auto i = before; i < requests.size(); ++i) EXPECT_FALSE(requests[i].starts_with("POST")) << requests[i];
    EXPECT_FALSE(laptop->git_json());
  }
}

TEST_F(GitlabConnectTest, ACreationAnswerDecidesTheProtectionAndTheAddress) {
  struct Case {
    std::string name;
    int lookup_status;
    int creation_status;
    Json creation;
    int protection_status;
    std::string error;  // empty: connects
    bool protects;
    std::string warning;
  };
  // The first answer lists path before name but the sentence puts name first, so the sentence does
  // not follow the answer's order. A missing id skips the protection and still connects, because
  // the path is enough for the remote.
  const Case cases[] = {
      {"a refused lookup still leads to the creation, refused with GitLab's words", 403, 400,
       Json{{"message", {{"path", {"has already been taken"}}, {"name", {"is reserved"}}}}}, 201,
       "GitLab could not make the project (400): name is reserved; path has already been taken", false, ""},
      {"no id: no protection", 404, 201, Json{{"path_with_namespace", "ada/zelt-sync"}}, 201, "", false, ""},
      {"a protection GitLab refuses is only a warning", 404, 201,
       Json{{"id", 42}, {"path_with_namespace", "ada/zelt-sync"}}, 500, "", true,
       "gitlab: could not protect main for starting over (500)"},
  };
  for (const auto& c : cases) {
    // A new server for each case, so that routes, requests and commits of the case before do not
    // count. It has to come before the computer, whose config and token use its address.
    server = std::make_unique<GitlabGitOrigin>(kToken);
    auto laptop = computer();
    origin().gitlab().answer("GET", FakeGitlab::project_target("ada/zelt-sync"),
                           {.status = c.lookup_status, .body = R"({"message":"403 Forbidden"})"});
    make_projects(c.creation, c.creation_status);
    // Registered in every case, also where no protection is expected, so its absence there is the
    // command's own choice and not a missing route.
    protect(42, c.protection_status);
    const Answer answer = connect(*laptop, testing::kConnectSpace);
    if (c.error.empty()) {
      ASSERT_TRUE(answer.ok) << c.name << ": " << answer.value;
      // The push has to happen even when the protection was refused with 500.
      EXPECT_EQ(origin().commits("ada/zelt-sync"), 1) << c.name;
    } else {
      EXPECT_EQ(answer.value, c.error) << c.name;
      EXPECT_FALSE(laptop->git_json()) << c.name;
    }
    EXPECT_EQ(body_of("POST", "/api/v4/projects/42/protected_branches").has_value(), c.protects) << c.name;
    std::vector<std::string> warnings;
    // Filtered by target and level, so that other log lines do not matter; the comparison then
    // demands exactly the one warning, or none.
    for (const auto& line : laptop->tc.log->lines())
      if (line.target == git_sync::kTeamGitlabLogTarget && line.level == LogLevel::Warn) warnings.push_back(line.message);
    EXPECT_EQ(warnings, c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning})
        << c.name;
  }
}

TEST_F(GitlabConnectTest, WithoutASignInNothingIsAsked) {
  auto laptop = computer(false);
  const Answer answer = connect(*laptop, testing::kConnectSpace);
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "Sign in to " + origin().short_name() + " first.");
  // The missing sign-in must be noticed before anything is sent, to GitLab's routes or to git.
  EXPECT_TRUE(asked().empty());
  EXPECT_EQ(git_requests(), 0);
  EXPECT_FALSE(laptop->git_json());
}

TEST_F(GitlabConnectTest, AProjectPathThatLeavesTheServerWritesNothing) {
  // Each path would change the address if appended as it is: ".." climbs, "//" leaves an empty
  // segment, "?" starts a query, and a leading "@" could turn the server's name before it into a
  // user name.
  for (const std::string path : {"../x", "a//b", "a/b?c", "@evil.example/x"}) {
    auto laptop = computer();
    // With false, no repository is made for the bad path; GitLab just answers with it.
    make_projects(Json{{"id", 42}, {"path_with_namespace", path}}, 201, false);
    protect(42);
    const Answer answer = connect(*laptop, testing::kConnectSpace);
    ASSERT_FALSE(answer.ok) << path;
    EXPECT_EQ(answer.value, "GitLab did not give the project's path.") << path;
    EXPECT_FALSE(std::filesystem::exists(laptop->sync_dir() / "git.json")) << path;
  }
  // All four rounds share one server, so these two checks cover them together. Although the answer
  // has an id and the protection route exists, the path is refused before either the protection or
  // git is reached.
  EXPECT_FALSE(body_of("POST", "/api/v4/projects/42/protected_branches"));
  EXPECT_EQ(git_requests(), 0);
}

}  // namespace
}  // namespace zelt::team
