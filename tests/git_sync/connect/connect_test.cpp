// Connecting a space by its repository address through git_sync_connect: what
// is refused before anything is written, and what the written git.json and
// the keychain hold afterwards.
#include <gtest/gtest.h>

#include <functional>

#include "core/files.h"
#include "git_sync/connect/connect_fixture.h"
#include "git_sync/keychain_entries.h"
#include "git_sync/sign_in_keys.h"
#include "git_sync/stored_sign_ins.h"
#include "support/fake_gitlab.h"

namespace zelt::git_sync {
namespace {

using testing::ConnectingComputer;
using testing::ConnectOrigin;
using testing::kConnectTeam;
using testing::kConnectToken;

// Sends the connect form from a test computer to a local git server and fake GitHub and GitLab
// APIs, then reads what the call left behind: git.json, keychain entries, sync log rows and the
// requests the servers received. The switch in ConnectOrigin::config() decides whether the same
// git server counts as GitHub or as a plain https host, and the stored host_kind and the token's
// key follow from it. A successful check of the form is followed by a first sync inside the same
// call, so connect() can answer with an error although git.json has been written.
constexpr const char* kTeamText =
    "A team space lives on GitLab or GitHub, where the team's people are managed, and this address is neither. A "
    "personal space can sync to any https git server.";

// Each test gets its own origin, shared by the computers it makes. A test that counts commits for
// more than one computer makes further origins itself.
class ConnectTest : public ::testing::Test {
 protected:
  ConnectOrigin origin;
};

TEST_F(ConnectTest, RefusalsWriteNothing) {
  testing::FakeGitlab gitlab;
  // Both public repositories exist only as API answers. The refusal has to come from what the API
  // says about visibility, before git is asked for anything.
  gitlab.answer("GET", testing::FakeGitlab::project_target("me/notes"),
                {.body = R"({"id":1,"visibility":"public"})"});
  origin.github.server().serve("/repos/me/open", R"({"private":false})");
  const std::string port = std::to_string(origin.server.port());
  struct Case {
    std::string name;
    std::string remote;
    std::optional<std::string> token;
    std::string error;
    // True where the address alone decides the refusal, so that no API may be asked either. False
    // only leaves the number of requests unchecked.
    bool asks_nobody;
  };
  // The order of the checks shows in the expected errors: the address with a password comes
  // without a token, yet the error is about the address. The scheme is recognised in capitals too,
  // and a token of blanks counts as no token.
  const Case cases[] = {
      {"a blank address", "  \t", kConnectToken, "Enter the repository URL", true},
      {"http in capitals", "HTTP://127.0.0.1:" + port + "/me/notes.git", kConnectToken,
       "Zelt syncs over https only: this address starts with http://, which would send your token unprotected. Use "
       "the https:// address.",
       true},
      {"a folder path", "/srv/zelt/notes.git", kConnectToken,
       "Zelt syncs over https only. Paste the repository's https:// address on GitLab or GitHub. A shared folder is "
       "no longer a place a space can sync through.",
       true},
      {"a password in the address", "https://me:" + std::string(kConnectToken) + "@127.0.0.1:" + port + "/me/notes.git",
       std::nullopt, "Put the token in the token field, not in the address.", true},
      {"a public repository on GitHub", origin.server.url("me/open.git"), kConnectToken,
       "This GitHub repository is public. Make it private, then connect.", false},
      {"a public repository on GitLab", gitlab.base() + "/me/notes.git", kConnectToken,
       "This GitLab repository is public. Make it private, then connect.", false},
      {"no token at all", origin.remote(), std::nullopt, "Enter a token for this repository", false},
      {"a token of blanks", origin.remote(), " \n ", "Enter a token for this repository", false},
  };
  for (const auto& c : cases) {
    ConnectingComputer laptop(origin.config(), "Lab");
    // The two fakes live through all cases and keep their requests, so a case compares with the
    // count at its start instead of with zero.
    const auto before = origin.github.server().requests().size() + gitlab.requests().size();
    const Answer answer = laptop.connect(ConnectingComputer::form(c.remote), c.token);
    ASSERT_FALSE(answer.ok) << c.name;
    EXPECT_EQ(answer.value, c.error) << c.name;
    EXPECT_FALSE(std::filesystem::exists(laptop.sync_dir() / "git.json")) << c.name;
    EXPECT_TRUE(laptop.tc.secrets->entries().empty()) << c.name;
    if (c.asks_nobody) {
      EXPECT_EQ(origin.github.server().requests().size() + gitlab.requests().size(), before) << c.name;
    }
  }
  EXPECT_TRUE(origin.server.requests().empty());  // git was never asked
}

TEST_F(ConnectTest, APersonalSpaceIsStoredTrimmedCompletedAndWithoutItsToken) {
  struct Case {
    std::string name;
    bool git_server_is_github;
    std::string host_kind;
  };
  for (const auto& c : {Case{"on GitHub", true, "github"}, Case{"on any https server", false, "other"}}) {
    // Each case needs an empty repository of its own: the second computer would otherwise find the
    // first one's commit, and the count of 1 at the end would not hold.
    ConnectOrigin fresh;
    ConnectingComputer laptop(fresh.config(c.git_server_is_github), "Lab");
    // The blanks and line ends around the address and the token are what a paste may bring along;
    // the checks below compare with the bare values.
    const Answer answer = laptop.connect(ConnectingComputer::form("  " + fresh.remote() + " \n"),
                                         std::string(" ") + kConnectToken + "\r\n");
    ASSERT_TRUE(answer.ok) << c.name << ": " << answer.value;
    EXPECT_EQ(answer.value["needs_choice"], false) << c.name;
    EXPECT_EQ(answer.value["report"]["pushed"], true) << c.name;

    const auto config = laptop.git_json();
    ASSERT_TRUE(config) << c.name;
    EXPECT_EQ(config->remote, fresh.remote()) << c.name;
    EXPECT_EQ(config->transport, "https");
    EXPECT_EQ(config->branch, "main");
    EXPECT_EQ(config->host_kind, c.host_kind) << c.name;
    EXPECT_EQ(config->author_name, "Zelt on Lab");
    // The machine's id is not known beforehand, so it is cut from the e-mail itself. The length
    // check is needed because an empty id would also satisfy the comparison with
    // "@sync.zelt.invalid".
    const std::string machine_id = config->author_email.substr(0, config->author_email.find('@'));
    EXPECT_EQ(config->author_email, machine_id + "@sync.zelt.invalid");
    EXPECT_EQ(machine_id.size(), 36u);
    EXPECT_FALSE(config->token_rejected_at);
    // The form sends connected_at empty; this is the time to which the fixture sets the clock.
    EXPECT_EQ(config->connected_at, "2026-03-01T00:00:00.000Z");
    // Searched as raw text, so that the token would be found under whatever key it was written.
    const std::string file = read_file_or_throw(laptop.sync_dir() / "git.json");
    EXPECT_EQ(file.find(kConnectToken), std::string::npos) << c.name;
    // The token is kept trimmed, under the repository's own typed key on GitHub.
    EXPECT_EQ(read_stored_token(*laptop.tc, laptop.tc.data_dir, fresh.remote()), kConnectToken) << c.name;
    // On a plain server the trimmed address itself is the key. Reading the entry directly proves
    // where the token lies, which read_stored_token() alone does not.
    const auto key = c.git_server_is_github ? *derive_typed_token_key(fresh.remote(), laptop.tc->config().hosts)
                                            : fresh.remote();
    EXPECT_EQ(read_keychain_secret(*laptop.tc, key), kConnectToken) << c.name;
    EXPECT_EQ(fresh.commits(), 1) << c.name;
  }
}

// A wrong token typed while connecting: git.json is written, the first sync
// fails, and the space's status is that failure as the page reads it, not
// "Up to date", also after a new start, until a sync succeeds.
TEST_F(ConnectTest, AConnectWhoseFirstSyncFailsShowsTheFailureNotUpToDate) {
  // With the plain setting this address is not a GitHub one, and the wrong token first fails in
  // the sync, when git.json is already there.
  ConnectingComputer laptop(origin.config(false), "Lab");
  const Answer answer = laptop.connect(ConnectingComputer::form(origin.remote()), std::string("ghp_wrong"));
  ASSERT_FALSE(answer.ok);
  // The same sentence has to turn up in the status, the last event, the sync log and the status
  // after a restart, so it is kept for comparison.
  const std::string failure = answer.value.get<std::string>();
  EXPECT_EQ(failure, "The repository rejected the stored sign-in.");
  ASSERT_TRUE(laptop.git_json()) << "the space stays connected";

  const Answer status =
      laptop.tc.call("git_sync_status_now", dump_compact(Json{{"args", {{"org_id", laptop.person}}}}));
  ASSERT_TRUE(status.ok) << status.value;
  EXPECT_EQ(status.value["state"], "attention");
  EXPECT_EQ(status.value["text"], "Needs your sign-in");
  EXPECT_EQ(status.value["last_error"], failure);
  const auto events = laptop.tc.events->events_named("sync-status");
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().payload["last_error"], failure) << "the chip heard it";

  // The sync log keeps the failure, so that a new start still shows it.
  const auto log = laptop.sync_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(Json::parse(log[0]), (Json{{"mode", "sync"}, {"ok", false}, {"report", {{"error", failure}}}}));
  // Emptying the states held in memory stands in for a new start: the next status has to find the
  // failure in what was stored.
  const auto restart = [&] { sync::lock_sync_states(*laptop.tc)->entries.clear(); };
  restart();
  const Answer after_restart =
      laptop.tc.call("git_sync_status_now", dump_compact(Json{{"args", {{"org_id", laptop.person}}}}));
  EXPECT_EQ(after_restart.value["state"], "attention");
  EXPECT_EQ(after_restart.value["last_error"], failure);

  // The right token, and the status is put right by the sync that succeeds.
  const Answer again = laptop.connect(ConnectingComputer::form(origin.remote()), std::string(kConnectToken));
  ASSERT_TRUE(again.ok) << again.value;
  // The unrestarted round has to come first, while the state left by the sync is still in memory.
  // The second round shows that the stored success outweighs the older failure in the log.
  for (bool restarted : {false, true}) {
    if (restarted) restart();
    const Answer fixed =
        laptop.tc.call("git_sync_status_now", dump_compact(Json{{"args", {{"org_id", laptop.person}}}}));
    EXPECT_EQ(fixed.value["text"], "Up to date") << restarted;
    EXPECT_TRUE(fixed.value["last_error"].is_null()) << restarted;
  }
}

TEST_F(ConnectTest, AStoredTokenServesAndAuthorFieldsSentAreKeptByteForByte) {
  ConnectingComputer laptop(origin.config(), "Lab");
  write_secret_for_remote(*laptop.tc, origin.remote(), kConnectToken);
  origin.github.serve_repository("me", "notes");  // confirmed private
  // Taken after the token is written, so the later comparison notices an added entry as well as a
  // token moved to another key.
  const auto before = laptop.tc.secrets->entries();
  Json form = ConnectingComputer::form(origin.remote());
  // Unlike the address and the token, an author that is not blank is not trimmed: the outer spaces
  // and the two UTF-8 bytes of the accented letter must come back unchanged.
  form["author_name"] = "  Ada \u00e9 ";
  form["author_email"] = " ada@example.com";
  form["branch"] = "main";
  const Answer answer = laptop.connect(form);
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(laptop.tc.secrets->entries(), before);  // nothing new stored
  EXPECT_EQ(laptop.git_json()->author_name, "  Ada \u00e9 ");
  EXPECT_EQ(laptop.git_json()->author_email, " ada@example.com");
  const auto asked = origin.github.server().requests();
  ASSERT_FALSE(asked.empty());
  // The very first request asks about the repository and already carries the stored token, so the
  // keychain is read before GitHub is asked.
  EXPECT_EQ(asked.front().path, "/repos/me/notes");
  EXPECT_EQ(asked.front().header("authorization"), std::string("Bearer ") + kConnectToken);
}

TEST_F(ConnectTest, ATeamSpaceOnAPlainServerNeedsAServerThatAnswersAsGitlab) {
  // Without a token nobody can be asked: the team sentence.
  {
    ConnectingComputer laptop(origin.config(false), "Lab");
    laptop.join_team(kConnectTeam);
    // The last argument names the team space to connect, while the person signed in stays org-1.
    // join_team() has made that person its owner beforehand.
    const Answer refused = laptop.connect(ConnectingComputer::form(origin.remote()), std::nullopt, std::nullopt,
                                          kConnectTeam);
    ASSERT_FALSE(refused.ok);
    EXPECT_EQ(refused.value, kTeamText);
    EXPECT_FALSE(laptop.git_json(kConnectTeam));
  }
  // The git server does not know GitLab's API: its answer follows the sentence.
  {
    ConnectingComputer laptop(origin.config(false), "Lab");
    laptop.join_team(kConnectTeam);
    const Answer refused = laptop.connect(ConnectingComputer::form(origin.remote()), std::string(kConnectToken),
                                          std::nullopt, kConnectTeam);
    ASSERT_FALSE(refused.ok);
    const std::string asked_prefix = std::string(kTeamText) + " Asked as a GitLab, the server said: ";
    // rfind() with position 0 matches only at the start, so this checks the prefix and leaves the
    // server's own words after it open.
    EXPECT_EQ(refused.value.get<std::string>().rfind(asked_prefix, 0), 0u) << refused.value;
    EXPECT_FALSE(laptop.git_json(kConnectTeam));
  }
  // A server that accepts the token as GitLab's is kept as "gitlab".
  {
    testing::FakeGitlab gitlab;
    gitlab.accept_token("ada", {"api"});
    gitlab.answer("GET", testing::FakeGitlab::project_target("team/notes"),
                  {.body = R"({"id":1,"visibility":"private"})"});
    ConnectingComputer laptop(origin.config(false), "Lab");
    laptop.join_team(kConnectTeam);
    // The answer is left unchecked: what counts is git.json, which is written before the first
    // sync and so does not depend on how that sync ends.
    laptop.connect(ConnectingComputer::form(gitlab.base() + "/team/notes.git"), std::string(kConnectToken),
                   std::nullopt, kConnectTeam);
    const auto config = laptop.git_json(kConnectTeam);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->host_kind, "gitlab");
    bool sent_trimmed_token = false;
    for (const auto& r : gitlab.requests())
      if (r.path == testing::FakeGitlab::kUser) sent_trimmed_token = r.header("private-token") == kConnectToken;
    EXPECT_TRUE(sent_trimmed_token);
  }
}

}  // namespace
}  // namespace zelt::git_sync
