/*
 * Checks where the sign-in for a git remote is kept in the keychain, in which order the possible
 * entries are tried, and how older entries move to their present place. The tests plant entries
 * under chosen keys, call the reading, writing or forgetting functions with a remote, and then
 * look into the test keychain directly. GitHub repositories share one host-wide entry, a typed
 * token belongs to a single repository, and a GitLab server can have an entry for its
 * repositories. Reading is not free of side effects, since it may move an older entry, so the
 * order of calls within a test matters.
 */
#include "git_sync/stored_sign_ins.h"

#include <gtest/gtest.h>

#include <string>

#include "git_sync/git_config.h"
#include "git_sync/keychain_entries.h"
#include "git_sync/sync_dirs.h"
#include "git_sync/team_space_id.h"
#include "support/test_core.h"

namespace zelt::git_sync {
namespace {

namespace fs = std::filesystem;

constexpr const char* kService = "dev.zelt.desktop.sync";
using testing::kTeam;
constexpr const char* kNotes = "https://github.com/me/notes.git";
constexpr const char* kNotesTyped = "typed:https://github.com/me/notes";
constexpr const char* kGithubKey = "https://github.com/";

// One computer with its own keychain and the production hosts (nothing here
// reaches the network).
class SignInsTest : public ::testing::Test {
 protected:
  // Declared first because the two references below it are bound to this object.
  testing::TestCore tc;
  Core& core = *tc;
  const fs::path& data = tc.data_dir;

  // Looks straight into the test keychain and adds the "token:" prefix itself. Unlike the
  // functions under test, it cannot move an entry by looking.
  std::optional<std::string> entry(const std::string& key) const {
    return tc.secrets->secret(kService, "token:" + key);
  }
  void put(const std::string& key, const std::string& secret) { write_keychain_secret(core, key, secret); }
  // Only saves the settings of a connected folder. No sign-in is stored, so a test puts one in
  // separately when it needs it.
  void connect(const fs::path& sync_dir, const std::string& remote) {
    GitConfig c;
    c.remote = remote;
    c.transport = "https";
    c.branch = "main";
    c.connected_at = "2026-01-02T03:04:05.006Z";
    c.host_kind = "github";
    save_git_config(sync_dir, c);
  }
  fs::path personal() const { return personal_sync_dir(data); }
  fs::path team() const { return team_sync_root(data) / kTeam; }
};

TEST_F(SignInsTest, StoredFormsAreTheBareTokenUnlessThereIsSomethingToRenewWith) {
  struct Case {
    StoredSignIn sign_in;
    std::string stored;
  };
  // The fields are token, refresh token, expiry, refresh expiry and client id, in that order. A
  // client id alone is not worth a JSON entry and is dropped, while an expiry or a refresh token
  // is enough for one, and absent fields are left out.
  const Case cases[] = {
      {{"tok"}, "tok"},
      {{"tok", std::nullopt, std::nullopt, std::nullopt, "Iv1.client"}, "tok"},
      {{"tok", std::nullopt, "2026-03-01T08:00:00Z"}, R"({"token":"tok","expires_at":"2026-03-01T08:00:00Z"})"},
      {{"tok", "ghr_r"}, R"({"token":"tok","refresh_token":"ghr_r"})"},
      {{"tok", "ghr_r", "2026-03-01T08:00:00Z", "2026-09-01T00:00:00Z", "Iv1.client"},
       R"({"token":"tok","refresh_token":"ghr_r","expires_at":"2026-03-01T08:00:00Z",)"
       R"("refresh_expires_at":"2026-09-01T00:00:00Z","client_id":"Iv1.client"})"},
  };
  for (const auto& c : cases) {
    write_stored_sign_in(core, kNotes, c.sign_in);
    // Written for one repository, but kept under the key of the whole GitHub host.
    EXPECT_EQ(entry(kGithubKey), c.stored);
    // What reads back is what was written, but for a client id kept without a refresh token.
    StoredSignIn expected = c.sign_in;
    if (c.stored == "tok") expected = StoredSignIn{"tok"};
    EXPECT_EQ(read_stored_sign_in(core, data, kNotes), expected) << c.stored;
  }
}

TEST_F(SignInsTest, SecretsReadAsSignIns) {
  struct Case {
    std::string secret;
    std::optional<StoredSignIn> sign_in;
  };
  // Text that does not start as a JSON object is the token itself, blanks included, and even the
  // empty text counts. An object must be well formed and have one non-empty text token: a repeated
  // token, trailing characters or a number make the entry unreadable. Unknown members are skipped,
  // and null counts as absent.
  const Case cases[] = {
      {"", StoredSignIn{""}},
      {" tok \n", StoredSignIn{" tok \n"}},
      {"{", std::nullopt},
      {R"({"token":""})", std::nullopt},
      {R"({"refresh_token":"r"})", std::nullopt},
      {R"({"token":5})", std::nullopt},
      {R"({"token":"a","token":"b"})", std::nullopt},
      {R"({"token":"a"} x)", std::nullopt},
      {R"({"client_id":"c","extra":[1],"token":"a","expires_at":null})",
       StoredSignIn{"a", std::nullopt, std::nullopt, std::nullopt, "c"}},
  };
  for (const auto& c : cases) {
    put(kGithubKey, c.secret);
    EXPECT_EQ(read_stored_sign_in(core, data, kNotes), c.sign_in) << c.secret;
    // The token reader follows the same rules: the empty entry gives an empty token, which differs
    // from finding none.
    EXPECT_EQ(read_stored_token(core, data, kNotes), c.sign_in ? std::optional(c.sign_in->token) : std::nullopt);
    // A malformed entry stays as it is.
    EXPECT_EQ(entry(kGithubKey), c.secret);
  }
}

TEST_F(SignInsTest, TheFirstEntryFoundWins) {
  const std::string gitlab_remote = "https://git.example.com/team/notes.git";
  EXPECT_EQ(read_stored_secret(core, data, kNotes), std::nullopt);
  EXPECT_EQ(read_stored_secret(core, data, gitlab_remote), std::nullopt);

  put(kGithubKey, "device");
  put(kNotesTyped, "typed");
  // For its own repository the typed token goes before the host's sign-in; another repository on
  // GitHub does not see it and gets "device".
  EXPECT_EQ(read_stored_secret(core, data, kNotes), "typed");
  EXPECT_EQ(read_stored_secret(core, data, "https://github.com/me/other"), "device");

  put("gitlab:https://git.example.com/", "server");
  EXPECT_EQ(read_stored_secret(core, data, gitlab_remote), "server");
  put(gitlab_remote, "own");
  // Off GitHub, an entry under the exact remote goes before the one for its GitLab server.
  EXPECT_EQ(read_stored_secret(core, data, gitlab_remote), "own");
  // The key follows what is stored at the moment: the remote itself while it has an entry, then
  // the server's key once that entry is deleted. With neither stored, as for the elsewhere address
  // below, it is the remote again.
  EXPECT_EQ(derive_stored_sign_in_key(core, gitlab_remote), gitlab_remote);
  delete_keychain_secret(core, gitlab_remote);
  EXPECT_EQ(derive_stored_sign_in_key(core, gitlab_remote), "gitlab:https://git.example.com/");
  EXPECT_EQ(derive_stored_sign_in_key(core, "https://elsewhere.example/x/y"), "https://elsewhere.example/x/y");
  // The typed token for this repository is still stored, yet the derived key is the GitHub one;
  // typed entries are not what this function names.
  EXPECT_EQ(derive_stored_sign_in_key(core, kNotes), kGithubKey);
}

TEST_F(SignInsTest, AnOlderDeviceSignInMovesToTheGithubKey) {
  const std::string json = R"({"token":"gho_old","refresh_token":"ghr_old","client_id":"Iv1.c"})";
  put(kNotes, json);
  // The blanks around the remote are trimmed before the lookup; otherwise the older entry, kept
  // under the plain address, would not be found.
  EXPECT_EQ(read_stored_secret(core, data, std::string(" ") + kNotes + " "), json);
  EXPECT_EQ(entry(kGithubKey), json);
  EXPECT_EQ(entry(kNotes), std::nullopt);
  // The second read finds it under the GitHub key, for any repository there.
  EXPECT_EQ(read_stored_secret(core, data, "https://github.com/me/other"), json);

  // A bare token with GitHub's OAuth prefix is a device-flow sign-in too.
  const std::string other = "https://github.com/me/archive";
  // The first move has filled the GitHub key. It is emptied so that the next read has to find the
  // older entry and move it.
  delete_keychain_secret(core, kGithubKey);
  put(other, "ghu_bare");
  EXPECT_EQ(read_stored_token(core, data, other), "ghu_bare");
  EXPECT_EQ(entry(kGithubKey), "ghu_bare");
  EXPECT_EQ(entry(other), std::nullopt);
}

TEST_F(SignInsTest, ThePersonalSpacesTypedTokenMovesToItsTypedKeyAndStaysItsOwn) {
  connect(personal(), kNotes);
  put(kNotes, "typed-by-hand");
  // Asking for another repository still moves the entry of the personal space's remote. The token
  // has no GitHub prefix, so it is taken as typed and goes to that repository's typed key. It is
  // not offered to the one asked about.
  EXPECT_EQ(read_stored_secret(core, data, "https://github.com/me/other"), std::nullopt);
  EXPECT_EQ(entry(kNotesTyped), "typed-by-hand");
  EXPECT_EQ(entry(kNotes), std::nullopt);
  EXPECT_EQ(entry(kGithubKey), std::nullopt);
  EXPECT_EQ(read_stored_secret(core, data, "https://GITHUB.com/me/notes/"), std::nullopt)
      << "another spelling has another typed key, and the old entry is gone";
  EXPECT_EQ(read_stored_secret(core, data, kNotes), "typed-by-hand");
}

TEST_F(SignInsTest, AFailedMoveLeavesTheOlderEntry) {
  put(kNotes, "gho_old");
  tc.secrets->fail_writes("the keychain is locked");
  // The move fails, but the read still answers with the secret it found. The old entry may go only
  // after the new one is written; in the other order a locked keychain would lose the sign-in.
  EXPECT_EQ(read_stored_secret(core, data, kNotes), "gho_old");
  EXPECT_EQ(entry(kNotes), "gho_old");
  EXPECT_EQ(entry(kGithubKey), std::nullopt);
  tc.secrets->fail_writes(std::nullopt);
  // Nothing has to be repaired after the failure: the next read finds the older entry and tries
  // the move again.
  EXPECT_EQ(read_stored_secret(core, data, kNotes), "gho_old");
  EXPECT_EQ(entry(kGithubKey), "gho_old");
  EXPECT_EQ(entry(kNotes), std::nullopt);
}

TEST_F(SignInsTest, OlderEntriesOffTheGithubHostStay) {
  const std::string www = "https://www.github.com/me/notes";
  put(www, "gho_www");
  connect(personal(), "https://git.example.com/me/notes");
  // This token has the GitHub prefix and belongs to the personal space's remote, which was enough
  // for a move above. Here the host is not github.com, so it must stay and must not be offered for
  // kNotes.
  put("https://git.example.com/me/notes", "gho_elsewhere");
  // The www form is its own key, read directly; nothing moves.
  EXPECT_EQ(read_stored_secret(core, data, www), "gho_www");
  EXPECT_EQ(read_stored_secret(core, data, kNotes), std::nullopt);
  EXPECT_EQ(entry("https://git.example.com/me/notes"), "gho_elsewhere");
  EXPECT_EQ(entry(kGithubKey), std::nullopt);
}

TEST_F(SignInsTest, ForgettingATypedTokenKeepsTheDeviceSignIn) {
  put(kGithubKey, "device");
  put(kNotesTyped, "typed");
  // Each call takes away one entry, the one a read would have used. The typed token goes first and
  // uncovers the device sign-in, which the second call then removes.
  forget_stored_token(core, kNotes);
  EXPECT_EQ(entry(kNotesTyped), std::nullopt);
  EXPECT_EQ(entry(kGithubKey), "device");
  forget_stored_token(core, kNotes);
  EXPECT_EQ(entry(kGithubKey), std::nullopt);

  put("gitlab:https://git.example.com/", "server");
  // The remote has no entry of its own, so the server's entry is removed, and with it the sign-in
  // of other repositories on that server.
  forget_stored_token(core, "https://git.example.com/team/notes");
  EXPECT_EQ(entry("gitlab:https://git.example.com/"), std::nullopt);
}

TEST_F(SignInsTest, WritingASignInRemovesTheTypedTokenFirst) {
  put(kNotesTyped, "typed");
  // A typed token goes before the host's sign-in when reading, so one left behind would hide the
  // sign-in just written.
  write_stored_sign_in(core, kNotes, StoredSignIn{"device"});
  EXPECT_EQ(entry(kNotesTyped), std::nullopt);
  EXPECT_EQ(read_stored_token(core, data, kNotes), "device");

  put(kNotesTyped, "typed");
  tc.secrets->fail_writes("the keychain is locked");
  try {
    write_stored_sign_in(core, kNotes, StoredSignIn{"new"});
    FAIL() << "a refused write was taken";
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Keyring);
    EXPECT_STREQ(e.what(), "Keyring error: the keychain is locked");
  }
  // The typed token was removed before the write was refused, so it is gone although nothing new
  // was stored. The earlier device sign-in is untouched.
  EXPECT_EQ(entry(kNotesTyped), std::nullopt);
  EXPECT_EQ(entry(kGithubKey), "device");

  tc.secrets->fail_writes(std::nullopt);
  // The blanks are trimmed here as well, and the secret lands under the plain remote.
  write_secret_for_remote(core, " https://git.example.com/team/notes ", "own");
  EXPECT_EQ(entry("https://git.example.com/team/notes"), "own");
}

TEST_F(SignInsTest, SharedSignIns) {
  connect(team(), "https://git.example.com/team/notes.git");
  // No other folder is connected yet, so nobody else can be using the key.
  EXPECT_FALSE(is_sign_in_key_shared(core, data, team(), "https://git.example.com/team/notes.git"));

  connect(personal(), kNotes);
  connect(team(), "https://github.com/team/notes.git");
  // Different repositories, but both on GitHub and so both on the one host key. Dropping the
  // sign-in for either would sign the other out.
  EXPECT_TRUE(is_sign_in_key_shared(core, data, team(), "https://github.com/team/notes.git"));
  EXPECT_TRUE(is_sign_in_key_shared(core, data, personal(), kNotes));
  // The folder itself is skipped however its path is written.
  EXPECT_FALSE(is_sign_in_key_shared(core, data, personal() / "", "https://git.example.com/mine.git"));
  // The personal space leaves GitHub, which makes the team the only user of the GitHub key.
  connect(personal(), "https://git.example.com/mine.git");
  EXPECT_FALSE(is_sign_in_key_shared(core, data, personal() / "", "https://git.example.com/mine.git"));
  EXPECT_FALSE(is_sign_in_key_shared(core, data, team(), "https://github.com/team/notes.git"));

  // Two repositories on one GitLab server share its sign-in once it is stored.
  connect(team(), "https://git.example.com/team/notes.git");
  // Without an entry for the server, each remote is its own key, so the two do not meet. Storing
  // one makes both derive the server's key, and the same question is then answered with yes.
  EXPECT_FALSE(is_sign_in_key_shared(core, data, personal(), "https://git.example.com/mine.git"));
  put("gitlab:https://git.example.com/", "server");
  EXPECT_TRUE(is_sign_in_key_shared(core, data, personal(), "https://git.example.com/mine.git"));
}

TEST_F(SignInsTest, WhetherATokenIsStored) {
  EXPECT_FALSE(has_stored_token(core, data, kNotes));
  EXPECT_FALSE(has_stored_token(core, data, "https://git.example.com/team/notes"));
  put(kNotesTyped, "typed");
  EXPECT_TRUE(has_stored_token(core, data, kNotes));
  // The typed token stored for kNotes does not count for another repository, even on the same
  // host.
  EXPECT_FALSE(has_stored_token(core, data, "https://github.com/me/other"));
  put("gitlab:https://git.example.com/", "server");
  EXPECT_TRUE(has_stored_token(core, data, "https://git.example.com/team/notes"));
  // An older entry counts, and is moved on the way.
  put("https://github.com/me/other", "gho_old");
  EXPECT_TRUE(has_stored_token(core, data, "https://github.com/me/other"));
  EXPECT_EQ(entry(kGithubKey), "gho_old");
}

TEST_F(SignInsTest, HostKindsRefinedByStoredGitlabSignIns) {
  const std::string remote = "https://code.example.com/team/notes.git";
  EXPECT_EQ(host_kind_for_remote(core, remote), "other");
  GitConfig config;
  config.remote = remote;
  // A kind already recorded as gitlab is kept although the keychain knows nothing of this server.
  // The kind "other" is open to correction: once a GitLab entry for the server is stored, the same
  // settings give gitlab.
  config.host_kind = "gitlab";
  EXPECT_EQ(effective_host_kind(core, config), "gitlab");
  config.host_kind = "other";
  EXPECT_EQ(effective_host_kind(core, config), "other");
  put("gitlab:https://code.example.com/", "server");
  EXPECT_EQ(host_kind_for_remote(core, remote), "gitlab");
  EXPECT_EQ(effective_host_kind(core, config), "gitlab");
  // The www form counts as GitHub for the kind of host, although its stored sign-in has a key of
  // its own.
  EXPECT_EQ(host_kind_for_remote(core, "https://www.github.com/me/notes"), "github");
  // An address in the user@host:path form is not a web address, so the stored GitLab entry for the
  // same host name does not apply to it.
  EXPECT_EQ(host_kind_for_remote(core, "git@code.example.com:team/notes.git"), "share");
}

TEST_F(SignInsTest, AnUnreachableKeychainReadsAsNoSecretWithOneWarning) {
  put(kGithubKey, "device");
  tc.secrets->make_unreachable("The name org.freedesktop.secrets was not provided by any .service files");
  // An unreachable keychain looks the same to the caller as one without an entry: no token and no
  // exception.
  EXPECT_EQ(read_stored_token(core, data, kNotes), std::nullopt);
  EXPECT_FALSE(has_stored_token(core, data, kNotes));
  // Two lookups have failed by now, so a count of one shows that the warning is not repeated for
  // each of them. The warning must not name the repository either.
  int warnings = 0;
  for (const auto& line : tc.log->lines())
    if (line.level == LogLevel::Warn && line.message.find("keychain") != std::string::npos) {
      ++warnings;
      EXPECT_EQ(line.target, "zelt_desktop_lib::commands::git_sync");
      EXPECT_EQ(line.message.find(kNotes), std::string::npos);
    }
  EXPECT_EQ(warnings, 1);
  tc.secrets->make_unreachable(std::nullopt);
  // The failure is not remembered as "no sign-in": once the keychain answers again, the entry that
  // was there all along is found.
  EXPECT_EQ(read_stored_token(core, data, kNotes), "device");
}

}  // namespace
}  // namespace zelt::git_sync
