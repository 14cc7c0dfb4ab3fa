// Signing in to a GitLab server with a personal access token, and asking the
// state of the kept token, against the fake GitLab with a keychain in memory.
#include "commands/team_gitlab/gitlab_sign_in.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/files.h"
#include "command_table/calls.h"
#include "git_sync/git_config.h"
#include "git_sync/keychain_entries.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/sync_refusals.h"
#include "support/fake_gitlab.h"
#include "support/http_server.h"
#include "support/secret_traces.h"
#include "support/test_core.h"
#include "sync/space/sync_states.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;
using testing::FakeGitlab;
using testing::TestHttpAnswer;

constexpr const char* kTeamA = "0f8e7a6b-1c2d-4e3f-8a9b-0c1d2e3f4a5b";
constexpr const char* kTeamB = "1a2b3c4d-1c2d-4e3f-8a9b-0c1d2e3f4a5b";
constexpr const char* kTeamC = "2b3c4d5e-1c2d-4e3f-8a9b-0c1d2e3f4a5b";

const std::string kApiScope =
    "Making a project or adding people on GitLab needs a token with the api scope. The \"Create one on GitLab\" link "
    "makes one with it ticked.";

// The fake server is declared before the core because the core's config is taken from it at
// construction. Tests script the server's answers, call the commands, then look at the keychain,
// the git configs and the sync states directly.
struct GitlabSignInTest : ::testing::Test {
  FakeGitlab gitlab;
  testing::TestCore t{gitlab.config()};

  void SetUp() override { t.setup(); }

  Answer call(std::string_view name, const Json& args) { return t.call(name, dump_compact(Json{{"args", args}})); }
  // Optional arguments are left out of the JSON when not given, so the command's own defaults
  // apply. The host falls back to the fake server.
  Answer sign_in(const std::string& token, std::optional<std::string> need = std::nullopt,
                 std::optional<std::string> remote = std::nullopt, std::optional<std::string> host = std::nullopt) {
    Json args = {{"host", host.value_or(gitlab.base())}, {"token", token}};
    if (need) args["need"] = *need;
    if (remote) args["remote"] = *remote;
    return call("git_sync_gitlab_sign_in", args);
  }
  Answer account(const std::string& host, std::optional<std::string> need = std::nullopt) {
    Json args = {{"host", host}};
    if (need) args["need"] = *need;
    return call("git_sync_gitlab_account", args);
  }
  // A server's token is kept under its address with a closing slash, apart from the tokens that
  // belong to a single remote, which are kept under the remote's URL.
  std::string server_key() const { return "gitlab:" + gitlab.base() + "/"; }
  // Reads the in-memory keychain without going through a command, and gives nullopt when there is
  // no entry.
  std::optional<std::string> kept(const std::string& key) {
    return t.secrets->secret(git_sync::sign_in_keychain_service(*t.core), "token:" + key);
  }
  Json account_json(std::optional<std::string> username, const std::string& state,
                    std::optional<std::string> host = std::nullopt) const {
    return Json{{"host", host.value_or(gitlab.base())},
                {"username", username ? Json(*username) : Json(nullptr)},
                {"state", state}};
  }
  fs::path team_dir(const char* id) const { return git_sync::team_sync_root(t.data_dir) / id; }
};

// Only the remote, the rejection time and the host kind matter to these tests; the other fields
// are fixed so that whole configs can be compared.
git_sync::GitConfig config_for(std::string remote, std::optional<std::string> rejected, std::string kind) {
  git_sync::GitConfig c;
  c.remote = std::move(remote);
  c.transport = "https";
  c.branch = "main";
  c.username = "oauth2";
  c.author_name = "Ada";
  c.author_email = "ada@sync.zelt.invalid";
  c.token_rejected_at = std::move(rejected);
  c.connected_at = "2026-03-01T00:00:00.000Z";
  c.host_kind = std::move(kind);
  return c;
}

TEST_F(GitlabSignInTest, APastedTokenIsCheckedAndKeptTrimmed) {
  gitlab.accept_token("ada", {"read_user", "write_repository"});
  Answer a = sign_in(" \t glpat-pasted-token\r\n ");
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value, account_json("ada", "ok"));
  EXPECT_EQ(kept("gitlab:https://127.0.0.1:" + gitlab.short_name().substr(10) + "/"), "glpat-pasted-token");
  // The blanks must be gone before the check as well as before the saving, since the token is sent
  // as a header.
  for (const auto& r : gitlab.requests()) EXPECT_EQ(r.header("PRIVATE-TOKEN"), "glpat-pasted-token");

  // The account of that server now answers for the kept token.
  Answer state = account(gitlab.base());
  ASSERT_TRUE(state.ok) << state.value;
  EXPECT_EQ(state.value, account_json("ada", "ok"));
}

TEST_F(GitlabSignInTest, ATokenThatWillNotDoIsExplainedAndNotKept) {
  struct Case {
    std::string name;
    std::function<void()> script;
    std::optional<std::string> need;
    std::string error;
  };
  const std::string server = gitlab.short_name();
  const std::vector<Case> cases = {
      {"managing with write_repository only", [&] { gitlab.accept_token("ada", {"read_user", "write_repository"}); },
       "manage", kApiScope},
      {"not accepted",
       [&] { gitlab.answer("GET", FakeGitlab::kUser, TestHttpAnswer{.status = 401, .body = "{}"}); }, std::nullopt,
       server + " did not accept that token. Check it was copied whole and has not expired."},
      {"refused",
       [&] {
         gitlab.answer("GET", FakeGitlab::kUser, TestHttpAnswer{.status = 403, .body = R"({"message":"blocked"})"});
       },
       "sync", server + " refused that token: blocked"},
  };
  for (const auto& c : cases) {
    // Each script replaces the server's answer for the user request, so the cases can share one
    // server.
    c.script();
    // The first case has the same scopes that were enough for a plain sign-in in the test above;
    // asking for "manage" is what makes them too few.
    Answer a = sign_in("glpat-x", c.need);
    ASSERT_FALSE(a.ok) << c.name;
    EXPECT_EQ(a.value, c.error) << c.name;
    // The token is saved after the check has passed, so a refusal leaves the keychain as empty as
    // it was.
    EXPECT_TRUE(t.secrets->entries().empty()) << c.name;
  }
}

TEST_F(GitlabSignInTest, AddressesAndBlankTokensAreRefusedBeforeAnyRequest) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://gitlab.example.com",
       "Zelt signs in to GitLab over https only: a token sent over http could be read by anyone on the network."},
      {"ada@gitlab.example.com", "Put the token in the token field, not in the address."},
      {"gitlab.example.com/group/project", "Type the GitLab server's address only, like https://gitlab.example.com"},
  };
  for (const auto& [host, error] : cases) {
    Answer a = sign_in("glpat-x", std::nullopt, std::nullopt, host);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.value, error) << host;
  }
  // The last one is a no-break space, which a trim limited to ASCII would let through as a token.
  for (const std::string blank : {"", " \n\t", "\u00a0"}) {
    Answer a = sign_in(blank);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.value, "Paste the token GitLab showed you.");
  }
  // An address or token refused for its form must not cause any traffic, or a token could already
  // have left over plain http.
  EXPECT_TRUE(gitlab.requests().empty());
  EXPECT_TRUE(t.secrets->entries().empty());
}

TEST_F(GitlabSignInTest, TheNeedDecodesStrictly) {
  gitlab.accept_token("ada", {"api"});
  Answer a = sign_in("glpat-x", "admin");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.value,
            "invalid args `args` for command `git_sync_gitlab_sign_in`: unknown variant `admin`, expected one of "
            "`sync`, `manage`");
  // The match is exact, so a capital letter is refused just like an unknown word. Both fail while
  // the arguments are decoded, before a request is made.
  Answer b = account(gitlab.base(), "Manage");
  EXPECT_FALSE(b.ok);
  EXPECT_TRUE(gitlab.requests().empty());
  EXPECT_TRUE(sign_in("glpat-x", "manage").ok);
}

TEST_F(GitlabSignInTest, AKeychainThatRefusesKeepsNothing) {
  gitlab.accept_token("ada", {"api"});
  // The server accepts the token, so the failure can come only from the keychain.
  t.secrets->fail_writes("the collection is locked");
  git_sync::save_git_config(team_dir(kTeamA),
                            config_for(gitlab.base() + "/team/a.git", "2026-03-01T10:00:00.000Z", "other"));
  Answer a = sign_in("glpat-x");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.value, "Keyring error: the collection is locked");
  // The space stays marked as rejected: releasing it without a kept token would send it back to
  // syncing with the old sign-in.
  EXPECT_EQ(git_sync::load_git_config(team_dir(kTeamA))->token_rejected_at, "2026-03-01T10:00:00.000Z");
}

TEST_F(GitlabSignInTest, OnlyRefusedSpacesOnThatServerAreReleased) {
  gitlab.accept_token("ada", {"api"});
  const std::string here = gitlab.base() + "/team/";
  const std::string stamp = "2026-03-01T10:00:00.000Z";
  struct Case {
    std::string name;
    fs::path dir;
    git_sync::GitConfig before;
    std::optional<git_sync::GitConfig> after;  // none: the file stays byte for byte
  };
  // Builds the expected config from the one before: the rejection is cleared and the kind set, and
  // any other field that changed would fail the comparison.
  auto released = [](git_sync::GitConfig c, std::string kind) {
    c.token_rejected_at.reset();
    c.host_kind = std::move(kind);
    return c;
  };
  const auto a = config_for(here + "a.git", stamp, "other");
  const auto personal = config_for(here + "mine.git", stamp, "gitlab");
  // A config is rewritten when its remote is on this server and its sign-in was rejected. The last
  // two cases each miss one of these conditions, and the personal space shows that teams are not
  // the only folders visited.
  const std::vector<Case> cases = {
      {"same server, refused, kind other", team_dir(kTeamA), a, released(a, "gitlab")},
      {"personal space, refused, kind gitlab", git_sync::personal_sync_dir(t.data_dir), personal,
       released(personal, "gitlab")},
      {"same server, not refused", team_dir(kTeamB), config_for(here + "b.git", std::nullopt, "other"), std::nullopt},
      {"another server, refused", team_dir(kTeamC),
       config_for("https://gitlab.example.com/team/c.git", stamp, "other"), std::nullopt},
  };
  std::vector<std::string> bytes;
  for (const auto& c : cases) {
    git_sync::save_git_config(c.dir, c.before);
    // The bytes are read after saving, so a rewrite that kept the meaning but changed the text
    // would still be noticed.
    bytes.push_back(read_file_or_throw(c.dir / "git.json"));
  }
  Answer answer = sign_in("glpat-x");
  ASSERT_TRUE(answer.ok) << answer.value;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    if (c.after)
      EXPECT_EQ(git_sync::load_git_config(c.dir), c.after) << c.name;
    else
      EXPECT_EQ(read_file_or_throw(c.dir / "git.json"), bytes[i]) << c.name;
  }
}

TEST_F(GitlabSignInTest, AFolderThatCannotBeSavedDoesNotFailTheSignIn) {
  // Root ignores folder permissions, so the save would succeed and the test would prove nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  gitlab.accept_token("ada", {"api"});
  const std::string stamp = "2026-03-01T10:00:00.000Z";
  const fs::path personal = git_sync::personal_sync_dir(t.data_dir);
  git_sync::save_git_config(personal, config_for(gitlab.base() + "/team/mine.git", stamp, "other"));
  git_sync::save_git_config(team_dir(kTeamA), config_for(gitlab.base() + "/team/a.git", stamp, "other"));
  // Without write permission the config can be read but not replaced. The execute bit has to stay,
  // because the team folders lie below the personal one and could not be reached without it. Both
  // configs are saved before this line for the same reason.
  fs::permissions(personal, fs::perms::owner_read | fs::perms::owner_exec);
  Answer a = sign_in("glpat-x");
  // The permissions come back before the first assertion, since a failed ASSERT returns at once
  // and would leave a folder that cannot be cleaned up.
  fs::permissions(personal, fs::perms::owner_all);
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(kept(server_key()), "glpat-x");
  // The failed save leaves the old rejection in place, although the token itself was kept.
  EXPECT_EQ(git_sync::load_git_config(personal)->token_rejected_at, stamp);
  // The next folder still follows.
  EXPECT_EQ(git_sync::load_git_config(team_dir(kTeamA))->token_rejected_at, std::nullopt);
}

// Three entries cover the combinations: a sign-in error with a delay, a network error with a
// delay, and a sign-in error without one. After the sign-in all three must be due at the next
// pass.
TEST_F(GitlabSignInTest, EverySpaceRetriesAtTheNextPass) {
  gitlab.accept_token("ada", {"api"});
  const auto later = std::chrono::steady_clock::now() + std::chrono::hours(1);
  {
    // The block gives the states back before the sign-in, which has to lock them itself.
    auto states = sync::lock_sync_states(*t.core);
    auto& refused = states->entry("refused");
    refused.last_error = "Needs your sign-in: the host rejected the stored sign-in.";
    refused.next_attempt_at = later;
    auto& offline = states->entry("offline");
    offline.last_error = "Could not reach the host.";
    offline.next_attempt_at = later;
    auto& idle = states->entry("idle");
    idle.last_error = "Authentication failed for the repository";
  }
  // A count left over from earlier refusals, which a successful sign-in must set back to zero.
  git_sync::sync_refusals(*t.core) = 2;
  ASSERT_TRUE(sign_in("glpat-x").ok);
  EXPECT_EQ(git_sync::sync_refusals(*t.core).load(), 0u);
  auto states = sync::lock_sync_states(*t.core);
  // The size is checked before the entries are looked up by name, and shows that the sign-in added
  // none of its own.
  ASSERT_EQ(states->entries.size(), 3u);
  for (const auto& [id, entry] : states->entries) {
    EXPECT_FALSE(entry.next_attempt_at) << id;
    EXPECT_TRUE(entry.retry_now) << id;
  }
  EXPECT_EQ(states->entry("refused").last_error, std::nullopt);
  EXPECT_EQ(states->entry("idle").last_error, std::nullopt);
  // Delays are dropped for all spaces, but an error is cleared only when it is about signing in. A
  // new token says nothing about whether the host can be reached.
  EXPECT_EQ(states->entry("offline").last_error, "Could not reach the host.");
}

TEST_F(GitlabSignInTest, ARemoteOnTheSameServerLosesItsOwnToken) {
  gitlab.accept_token("ada", {"api"});
  const std::string same = gitlab.base() + "/team/a.git";
  const std::string other = "https://gitlab.example.com/team/c.git";
  git_sync::write_keychain_secret(*t.core, same, "glpat-own-a");
  git_sync::write_keychain_secret(*t.core, other, "glpat-own-c");

  // The named remote is on another server, so this sign-in does not stand in for its token, and
  // both remotes keep their own.
  ASSERT_TRUE(sign_in("glpat-x", std::nullopt, other).ok);
  EXPECT_EQ(kept(same), "glpat-own-a");
  EXPECT_EQ(kept(other), "glpat-own-c");

  // The leading blank shows that the remote is trimmed before it is compared and looked up. Its
  // own token is removed so that the server's new one is used in its place; otherwise the old one
  // would remain beside it.
  ASSERT_TRUE(sign_in("glpat-y", std::nullopt, " " + same).ok);
  EXPECT_EQ(kept(same), std::nullopt);
  EXPECT_EQ(kept(other), "glpat-own-c");
  EXPECT_EQ(kept(server_key()), "glpat-y");
}

TEST_F(GitlabSignInTest, TheAccountStateOfAServer) {
  // Nothing kept: no request at all.
  EXPECT_EQ(account(gitlab.base()).value, account_json(std::nullopt, "none"));
  // The address is brought to one form before the lookup: blanks trimmed, letters lowered, and the
  // default port 443 and the closing slash dropped. The answer shows the address in that form.
  EXPECT_EQ(account(" GitLab.Example.COM:443/ ").value,
            account_json(std::nullopt, "none", "https://gitlab.example.com"));
  EXPECT_TRUE(gitlab.requests().empty());

  // Written straight to the keychain, so the states below depend on the server's answers and not
  // on an earlier sign-in.
  git_sync::write_keychain_secret(*t.core, server_key(), "glpat-kept");
  struct Case {
    std::string name;
    std::function<void()> script;
    std::optional<std::string> need;
    Json answer;
  };
  // The same token is "ok" for syncing and "scope" for managing, so the state depends on the need
  // asked for. Both 401 and 403 read as "refused", while a 500 says nothing about the token and
  // reads as "unknown". A name is given only with "ok".
  const std::vector<Case> cases = {
      {"ok", [&] { gitlab.accept_token("ada", {"read_user", "write_repository"}); }, "sync",
       account_json("ada", "ok")},
      {"scope", [&] { gitlab.accept_token("ada", {"read_user", "write_repository"}); }, "manage",
       account_json(std::nullopt, "scope")},
      {"not accepted", [&] { gitlab.answer("GET", FakeGitlab::kUser, TestHttpAnswer{.status = 401, .body = "{}"}); },
       std::nullopt, account_json(std::nullopt, "refused")},
      {"refused",
       [&] {
         gitlab.answer("GET", FakeGitlab::kUser, TestHttpAnswer{.status = 403, .body = R"({"message":"blocked"})"});
       },
       std::nullopt, account_json(std::nullopt, "refused")},
      {"not GitLab", [&] { gitlab.answer("GET", FakeGitlab::kUser, TestHttpAnswer{.status = 500}); }, std::nullopt,
       account_json(std::nullopt, "unknown")},
  };
  for (const auto& c : cases) {
    c.script();
    // The added slash must lead to the same keychain entry, or every case would answer "none".
    Answer a = account(gitlab.base() + "/", c.need);
    // A token that will not do is a state and not a failed command, unlike at sign-in, where the
    // same server answers are errors.
    ASSERT_TRUE(a.ok) << c.name << ": " << a.value;
    EXPECT_EQ(a.value, c.answer) << c.name;
  }
  for (const auto& r : gitlab.requests()) EXPECT_EQ(r.header("PRIVATE-TOKEN"), "glpat-kept");
}

TEST_F(GitlabSignInTest, AServerThatCannotBeReachedIsUnknown) {
  testing::RefusingPort port;
  const std::string host = "https://" + port.url("").substr(std::string("http://").size());
  // A kept token is needed to get as far as a request; without one the state would be "none" and
  // the port would not be tried.
  git_sync::write_keychain_secret(*t.core, "gitlab:" + host + "/", "glpat-kept");
  Answer a = account(host);
  ASSERT_TRUE(a.ok) << a.value;
  EXPECT_EQ(a.value, account_json(std::nullopt, "unknown", host));
}

TEST_F(GitlabSignInTest, TheTokenLeavesNoTrace) {
  const std::string sentinel = "glpat-SENTINEL-7f3a9c2e41";
  // The most detailed level is set so that the search below covers trace lines too.
  t->log().set_level(LogLevel::Trace);
  // A server that echoes the token in its refusal.
  gitlab.handle("GET", FakeGitlab::kUser, [](const testing::RecordedRequest& r) {
    return TestHttpAnswer{.status = 403,
                          .body = R"({"message":"token )" + r.header("PRIVATE-TOKEN").value_or("") + R"( is revoked"})"};
  });
  // A rejected space on this server makes the successful sign-in rewrite a config as well, which
  // adds another file that the token could end up in.
  git_sync::save_git_config(team_dir(kTeamA),
                            config_for(gitlab.base() + "/team/a.git", "2026-03-01T10:00:00.000Z", "other"));
  std::vector<std::string> texts;
  Answer refused = sign_in(sentinel);
  ASSERT_FALSE(refused.ok);
  // The server's message is passed on with the token cut out and an ellipsis in its place, so the
  // reason can still be read.
  EXPECT_EQ(refused.value, gitlab.short_name() + " refused that token: token \u2026 is revoked");
  texts.push_back(refused.value.dump());
  // The refused token was not kept, so this asks about a server without one.
  texts.push_back(account(gitlab.base()).value.dump());

  gitlab.accept_token("ada", {"api"});
  Answer ok = sign_in(sentinel + "\n");
  ASSERT_TRUE(ok.ok) << ok.value;
  texts.push_back(ok.value.dump());
  texts.push_back(account(gitlab.base()).value.dump());
  const fs::path archive = t.root->path() / "support.zip";
  // The export gathers what the app would hand over for support, and it runs after both sign-ins
  // so that their traces would be in it.
  Answer exported = t.call("diagnostics_export",
                           dump_compact(Json{{"args",
                                              {{"dest_path", archive.string()},
                                               {"policy_json", R"({"share":"all"})"},
                                               {"app_version", "0.3.4"},
                                               {"space_id", kTeamA}}}}));
  ASSERT_TRUE(exported.ok) << exported.value;
  texts.push_back(exported.value.dump());

  EXPECT_EQ(kept(server_key()), sentinel);  // the keychain alone holds it
  for (const auto& text : texts) EXPECT_EQ(text.find(sentinel), std::string::npos) << text;
  for (const auto& line : t.log->lines()) EXPECT_EQ(line.message.find(sentinel), std::string::npos) << line.message;
  // An empty log would pass the search above without proving anything; the check on the archive's
  // text below is there for the same reason.
  EXPECT_FALSE(t.log->lines().empty());
  // The search covers raw bytes under the data folder, so the database and the configs are
  // included whatever their format.
  EXPECT_EQ(testing::all_bytes_under(t.data_dir).find(sentinel), std::string::npos);
  const std::string in_archive = testing::archive_text(archive);
  EXPECT_FALSE(in_archive.empty());
  EXPECT_EQ(in_archive.find(sentinel), std::string::npos);
}

}  // namespace
}  // namespace zelt
