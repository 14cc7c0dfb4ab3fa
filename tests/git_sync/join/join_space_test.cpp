// Joining a team space through git_sync_join_space: a founder's computer has
// sent the space to "tester/notes.git" on a GitHub whose web host also serves
// git; a second computer joins it from the address alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <set>
#include <string>

#include "core/db/slot.h"
#include "core/files.h"
#include "core/json.h"
#include "git_sync/connect/connect_fixture.h"
#include "git_sync/git_config.h"
#include "git_sync/sync_dirs.h"
#include "support/github_git_origin.h"

namespace zelt::git_sync {
namespace {

namespace fs = std::filesystem;

using testing::ConnectingComputer;
using testing::kConnectTeam;

// Runs joins from a second computer against a repository that a founder's computer has already
// filled. One origin plays both the GitHub API and the git server over folders in a temporary
// directory, so a test can change what the host says about the account, push files behind the
// joiner's back, or do both. Results are read from three places: the command's answer, the folders
// under the team sync root, and the joiner's row in space_members. A refused join must leave
// neither a usable repository nor a member row.
constexpr const char* kToken = "ghp_team";
constexpr const char* kJoiner = "org-2";

AppConfig config_of(const testing::GithubGitOrigin& origin) {
  AppConfig config;
  config.hosts = origin.hosts();
  return config;
}

class JoinSpaceTest : public ::testing::Test {
 protected:
  JoinSpaceTest()
      : origin(tmp / "served", kToken),
        founder(config_of(origin), "Lab", "org-1"),
        joiner(config_of(origin), "Home", kJoiner) {
    // The bare repository and the host's member list must exist before the founder connects, as
    // the connect below pushes into the one and asks the other.
    testing::make_bare_repository(tmp / "served", "tester/notes.git");
    origin.github().serve_team("tester", "notes", "tester", "admin", {});
    founder.join_team(kConnectTeam);
    const auto sent = founder.connect(ConnectingComputer::form(remote()), std::string(kToken), std::nullopt,
                                      kConnectTeam);
    // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor. The test body therefore still runs after a failed connect.
    EXPECT_TRUE(sent.ok) << sent.value;
  }

  std::string remote() const { return origin.origin() + "/tester/notes.git"; }
  // Passing no token leaves the member out of the arguments altogether, which is a different input
  // from a blank token. Without "who" the join runs on the joiner.
  Answer join(const std::string& address, const std::optional<std::string>& token = std::string(kToken),
              ConnectingComputer* who = nullptr) {
    // The blanks around the name are deliberate: the member row is later expected to say plain
    // "Eli".
    Json args{{"remote", address}, {"display_name", "  Eli  "}};
    if (token) args["token"] = *token;
    return (who ? *who : joiner).tc.call("git_sync_join_space", dump_compact(Json{{"args", args}}));
  }
  std::set<std::string> team_folders(ConnectingComputer& who) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(team_sync_root(who.tc.data_dir), ec))
      names.insert(entry.path().filename().string());
    return names;
  }
  // The columns are pasted into the SQL as they are, so a test can pass an expression that joins
  // several columns into one text. "(none)" stands for a query that gave no text.
  std::string member(const std::string& columns, ConnectingComputer& who) {
    return db::with_database(who.tc->database(), [&](db::Connection& c) {
      return c
          .query_text("SELECT " + columns + " FROM space_members WHERE space_id = ?1 AND user_id = ?2",
                      {db::Value(kConnectTeam), db::Value(who.person)})
          .value_or("(none)");
    });
  }
  // Counts the requests for the repository's people, so that comparing two counts shows whether a
  // sync asked the host again.
  std::size_t host_requests() { return origin.github().requests_to("/repos/tester/notes/collaborators").size(); }

  // The order matters: the origin serves from this directory and both computers take their config
  // from the origin, so each must be built after the one it uses.
  testing::TempDir tmp;
  testing::GithubGitOrigin origin;
  ConnectingComputer founder;
  ConnectingComputer joiner;
};

TEST_F(JoinSpaceTest, AJoinKeepsTheRepositoryWritesTheMemberAndRunsTheFirstSync) {
  // Blanks in front and slashes at the end are dropped; the saved remote below has to equal the
  // plain address.
  const Answer answer = join("  " + remote() + "//");
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value["space_id"], kConnectTeam);
  EXPECT_EQ(answer.value["name"], "Team");
  EXPECT_EQ(answer.value["outcome"]["needs_choice"], false);
  EXPECT_TRUE(answer.value["outcome"]["report"].is_object()) << answer.value;
  std::vector<std::string> keys;
  for (const auto& [key, value] : answer.value.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"space_id", "name", "outcome"}));

  EXPECT_EQ(team_folders(joiner), std::set<std::string>{kConnectTeam});
  const fs::path space = team_sync_root(joiner.tc.data_dir) / kConnectTeam;
  EXPECT_TRUE(fs::is_directory(space / "repo" / ".git"));
  const auto config = load_git_config(space);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->remote, remote());
  EXPECT_EQ(config->host_kind, "github");
  EXPECT_EQ(config->username, "tester");
  EXPECT_EQ(config->branch, "main");
  // SQLite gives 1 for a true comparison, so the last part says that left_at is NULL.
  EXPECT_EQ(member("status || ' ' || display_name || ' ' || (left_at IS NULL)", joiner), "active Eli 1");

  // The first sync asked the host for its people; another within five minutes asks nothing.
  const auto asked = host_requests();
  const Answer again = joiner.tc.call("git_sync_run", dump_compact(Json{
      {"args", {{"org_id", kConnectTeam}, {"mode", "sync"}}}}));
  ASSERT_TRUE(again.ok) << again.value;
  EXPECT_EQ(host_requests(), asked);
}

TEST_F(JoinSpaceTest, RefusalsComeBeforeAnythingIsKeptAndLeaveNoCloneBehind) {
  // Cut down to the host, so that the cases can put another scheme in front of it and the last one
  // can expect it in its message.
  const std::string remote_host = origin.origin().substr(std::string_view("https://").size());
  // Each case is stopped by a different check, or by the same one for a different reason: a blank
  // token counts as no token. The look-alike address holds a Cyrillic letter, and its string is
  // split after the escape because the "b" that follows would be read as another hex digit.
  const struct {
    const char* name;
    std::string address;
    std::optional<std::string> token;
    std::string error;
  } cases[] = {
      {"only slashes", "///", std::string(kToken), "Paste the address of the team's repository"},
      {"http in capitals", "HTTP://" + remote_host + "/tester/notes.git", std::string(kToken),
       "Zelt syncs over https only: this address starts with http://, which would send your token unprotected. "
       "Use the https:// address."},
      {"a look-alike host", "https://gith\xd1\x83" "b.example/tester/notes.git", std::string(kToken),
       "The server's name in that address has letters that only look like plain ones. Ask whoever sent it for the "
       "address as their server is really called."},
      {"no token and no sign-in", remote(), std::nullopt, "Sign in with GitHub first"},
      {"a token of blanks", remote(), std::string("   "), "Sign in with GitHub first"},
      {"a repository the host does not list", origin.origin() + "/tester/other.git", std::string(kToken),
       "Could not open tester/other on " + remote_host +
           " (no access). Ask your administrator for access to this project, then try again."},
  };
  for (const auto& c : cases) {
    // The founder's connect has already made requests, so only the difference from here on tells
    // whether this join made one.
    const auto before = origin.github().requests().size();
    const Answer answer = join(c.address, c.token);
    ASSERT_FALSE(answer.ok) << c.name;
    EXPECT_EQ(answer.value, c.error) << c.name;
    if (c.error.starts_with("The server's name")) {
      // Checked for this case alone: a suspicious server name must be refused before the token
      // could go anywhere. Other cases, such as the unlisted repository, can only be refused by
      // asking the host.
      EXPECT_EQ(origin.github().requests().size(), before) << c.name;
    }
    EXPECT_TRUE(team_folders(joiner).empty()) << c.name;
  }
}

TEST_F(JoinSpaceTest, TheHostsWordLimitsTheRoleTheMemberFileClaims) {
  // The joiner's member file says owner, but the host lists the account as a writer.
  origin.github().grant("tester", "notes", "tester", "write");
  // A clone of its own pushes straight into the served repository, so the file arrives as if
  // another computer had written it.
  testing::GitClone other((tmp / "served" / "tester" / "notes.git").string(), tmp / "other");
  Json file{{"user_id", kJoiner}, {"display_name", "Eli"}, {"role", "owner"}, {"status", "active"},
            {"joined_at", "2026-02-01T00:00:00.000Z"}, {"updated_at", "2026-02-01T00:00:00.000Z"}};
  other.commit({{std::string("members/") + kJoiner + ".json", dump_compact(file)}});
  other.push();

  const Answer answer = join(remote());
  ASSERT_TRUE(answer.ok) << answer.value;
  // The role is cut from owner to member because the host grants only "write", while the joining
  // date is taken over from the file.
  EXPECT_EQ(member("role || ' ' || joined_at", joiner), "member 2026-02-01T00:00:00.000Z");
}

TEST_F(JoinSpaceTest, JoiningTheSameRepositoryAgainAnswersAtOnce) {
  ASSERT_TRUE(join(remote()).ok);
  const fs::path space = team_sync_root(joiner.tc.data_dir) / kConnectTeam;
  // Kept to show later that the second join does not rewrite the config, not even with the new
  // spelling of the address.
  const auto saved = read_file(space / "git.json");
  // The same repository in other letters, as GitHub would also serve it.
  fs::create_directories(tmp / "served" / "Tester");
  // The link makes both spellings lead to the same repository, and the host must list the second
  // spelling too, or the join would be refused for lack of access.
  fs::create_directory_symlink(tmp / "served" / "tester" / "notes.git", tmp / "served" / "Tester" / "Notes.git");
  origin.github().serve_team("Tester", "Notes", "tester", "admin", {});
  const std::string variant = origin.origin() + "/Tester/Notes.git/";
  const Answer again = join(variant);
  ASSERT_TRUE(again.ok) << again.value;
  // A null report means no sync was run, unlike the first join, whose report is an object.
  EXPECT_EQ(again.value["outcome"], (Json{{"needs_choice", false}, {"remote", nullptr}, {"local", nullptr},
                                          {"report", nullptr}}));
  EXPECT_EQ(read_file(space / "git.json"), saved);
  EXPECT_EQ(team_folders(joiner), std::set<std::string>{kConnectTeam});
}

TEST_F(JoinSpaceTest, TwoJoinsOfOneAddressAtOnceShareOneRepository) {
  // The async policy forces a real thread for each join; the default policy might run them one
  // after the other inside get().
  auto first = std::async(std::launch::async, [&] { return join(remote()); });
  auto second = std::async(std::launch::async, [&] { return join(remote() + "/"); });
  const Answer a = first.get();
  const Answer b = second.get();
  ASSERT_TRUE(a.ok) << a.value;
  ASSERT_TRUE(b.ok) << b.value;
  // Comparing the whole set also rules out a second copy or a leftover working folder from the
  // join that came later.
  EXPECT_EQ(team_folders(joiner), std::set<std::string>{kConnectTeam});
  EXPECT_TRUE(load_git_config(team_sync_root(joiner.tc.data_dir) / kConnectTeam));
  EXPECT_EQ(member("status", joiner), "active");
}

TEST_F(JoinSpaceTest, ARepositoryOfTheOwnSpaceOrOfAPersonalSpaceHereIsRefused) {
  // Two ways for the repository's space id to be taken already: here the computer's own person has
  // that id, and below a local organization of kind "personal" has it.
  ConnectingComputer own(config_of(origin), "Own", kConnectTeam);
  ConnectingComputer personal(config_of(origin), "Personal", kJoiner);
  personal.sql(std::string("INSERT INTO organizations (id, name, slug, kind) VALUES ('") + kConnectTeam +
               "', 'Mine', 'mine', 'personal')");
  for (ConnectingComputer* who : {&own, &personal}) {
    const Answer answer = join(remote(), std::string(kToken), who);
    ASSERT_FALSE(answer.ok) << who->person;
    EXPECT_EQ(answer.value, "The repository names a space Zelt cannot use.") << who->person;
    EXPECT_TRUE(team_folders(*who).empty()) << who->person;
  }
}

TEST_F(JoinSpaceTest, RejoiningAfterALeaveStartsJustAfterTheLaterLeave) {
  origin.github().grant("tester", "notes", "tester", "write");
  // The local row and the pushed file disagree about the leave: 00:00:00.000 here and 00:00:05.000
  // there. Both lie in 2099, so the expected joining time can only come from a leave and not from
  // the clock.
  joiner.sql(std::string("INSERT INTO organizations (id, name, slug, kind) VALUES ('") + kConnectTeam +
             "', 'Team', 'team', 'team');"
             "INSERT INTO space_members (space_id, user_id, role, status, joined_at, left_at, updated_at) VALUES ('" +
             kConnectTeam + "', 'org-2', 'owner', 'removed', '2026-01-01T00:00:00.000Z', "
             "'2099-01-01T00:00:00.000Z', '2026-01-02T00:00:00.000Z')");
  testing::GitClone other((tmp / "served" / "tester" / "notes.git").string(), tmp / "other");
  Json file{{"user_id", kJoiner}, {"display_name", "Eli"}, {"role", "owner"}, {"status", "removed"},
            {"joined_at", "2026-01-01T00:00:00.000Z"}, {"updated_at", "2026-01-02T00:00:00.000Z"},
            {"left_at", "2099-01-01T00:00:05.000Z"}};
  other.commit({{std::string("members/") + kJoiner + ".json", dump_compact(file)}});
  other.push();

  const Answer answer = join(remote());
  ASSERT_TRUE(answer.ok) << answer.value;
  // The later leave, 00:00:05.000, plus one millisecond gives 00:00:05.001, so the new membership
  // begins strictly after the old one ended. The role is "member" because the host grants "write",
  // although row and file both say owner.
  EXPECT_EQ(member("status || ' ' || role || ' ' || joined_at || ' ' || (left_at IS NULL)", joiner),
            "active member 2099-01-01T00:00:05.001Z 1");
}

TEST_F(JoinSpaceTest, AnAccountChangedDuringTheJoinWritesNothingAndKeepsNoRepository) {
  // The second "/user" comes after the host's answer about the account, just
  // before the clone: the person signs in as someone else there.
  int users = 0;
  origin.github().server().handle("/user", [&](const testing::RecordedRequest&) {
    // Switching on exactly the second lookup puts the change after the first checks have passed,
    // so the join has to notice it later by comparing accounts again.
    if (++users == 2) sync::set_context_org(*joiner.tc, std::string("org-9"));
    return testing::TestHttpAnswer{.body = R"({"login":"tester","id":4242})"};
  });
  const Answer answer = join(remote());
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, "The signed-in account changed while joining. Join again.");
  // Guards the test itself: with another number of lookups the switch would fall at a different
  // point of the join, or not happen.
  EXPECT_EQ(users, 2);
  const fs::path space = team_sync_root(joiner.tc.data_dir) / kConnectTeam;
  // The two things that make a folder a joined space are checked one by one, so an empty space
  // folder would not fail the test.
  EXPECT_FALSE(fs::exists(space / "git.json"));
  EXPECT_FALSE(fs::exists(space / "repo"));
  EXPECT_EQ(joiner.count(std::string("SELECT count(*) FROM space_members WHERE space_id = '") + kConnectTeam + "'"),
            0);
  // No folder with this prefix may remain, since a join that gives up has to take its unfinished
  // clone with it.
  for (const auto& name : team_folders(joiner)) EXPECT_FALSE(name.starts_with(".join-")) << name;
}

}  // namespace
}  // namespace zelt::git_sync
