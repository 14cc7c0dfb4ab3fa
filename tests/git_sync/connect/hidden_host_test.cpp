// An address that one reader takes for the GitHub host or for a server the
// user typed a token for, while another reads a second server in it
// ("https://B?@github.com/…", "https://A#@B/…"): testing, connecting and
// joining refuse it before any request, and a sync of an address stored that
// way never reaches the second server with a token.
#include <gtest/gtest.h>

#include "git_sync/connect/connect_fixture.h"
#include "git_sync/git_library.h"
#include "git_sync/remote/git_credentials.h"
#include "git_sync/stored_sign_ins.h"
#include "support/http_server.h"

namespace zelt::git_sync {
namespace {

using testing::ConnectingComputer;
using testing::ConnectOrigin;
using testing::kConnectToken;

constexpr const char* kReadApart =
    "This address could be read as naming a second server. Paste the repository's plain https:// address: a server "
    "name of letters, digits, dots and hyphens, and no ?, # or \\ in it.";

class HiddenHostTest : public ::testing::Test {
 protected:
  HiddenHostTest() : laptop(origin.config(), "Lab") {
    origin.github.serve_repository("me", "notes");
    // The kept GitHub sign-in: the git server is the GitHub web host here.
    write_secret_for_remote(*laptop.tc, origin.remote(), kConnectToken);
  }

  // host:port of the GitHub web host (the real repository) and of the bystander.
  std::string github() const { return "127.0.0.1:" + std::to_string(origin.server.port()); }
  std::string bystander() const { return "127.0.0.1:" + std::to_string(hidden.port()); }

  Answer test(const std::string& remote, const std::string& token) {
    return laptop.tc.call("git_sync_test", dump_compact(Json{{"args", {{"remote", remote}, {"token", token}}}}));
  }
  Answer join(const std::string& remote, const std::optional<std::string>& token) {
    Json args{{"remote", remote}, {"display_name", "Eli"}};
    if (token) args["token"] = *token;
    return laptop.tc.call("git_sync_join_space", dump_compact(Json{{"args", args}}));
  }

  ConnectOrigin origin;
  testing::TestHttpServer hidden{testing::TestHttpServer::Options{.https = true}};
  ConnectingComputer laptop;
};

TEST_F(HiddenHostTest, EveryCommandRefusesTheAddressAndTheSecondServerHearsNothing) {
  struct Case {
    std::string story;
    std::string remote;
    std::optional<std::string> token;  // none: the kept GitHub sign-in
  };
  const Case cases[] = {
      {"a second server before '?@' and the GitHub host after it",
       "https://" + bystander() + "?@" + github() + "/me/zelt-team-x.git", std::nullopt},
      {"the same with a backslash", "https://" + bystander() + "\\@" + github() + "/me/zelt-team-x.git",
       std::nullopt},
      {"the typed token's server before '#@', a second after it",
       "https://" + github() + "#@" + bystander() + "/me/notes.git", std::string(kConnectToken)},
      {"the typed token's server before '?@', a second after it",
       "https://" + github() + "?@" + bystander() + "/me/notes.git", std::string(kConnectToken)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    const Answer tested = test(c.remote, c.token.value_or(""));
    EXPECT_FALSE(tested.ok);
    EXPECT_EQ(tested.value, kReadApart);
    const Answer connected = laptop.connect(ConnectingComputer::form(c.remote), c.token);
    EXPECT_FALSE(connected.ok);
    EXPECT_EQ(connected.value, kReadApart);
    const Answer joined = join(c.remote, c.token);
    EXPECT_FALSE(joined.ok);
    EXPECT_EQ(joined.value, kReadApart);
  }
  EXPECT_TRUE(hidden.requests().empty());
  EXPECT_EQ(origin.server.authorized_requests(), 0);
  EXPECT_FALSE(std::filesystem::exists(laptop.sync_dir() / "git.json"));
}

TEST_F(HiddenHostTest, ASyncOfSuchAnAddressStoredBeforeNeverConnectsToTheSecondServer) {
  const Answer connected = laptop.connect(ConnectingComputer::form(origin.remote()));
  ASSERT_TRUE(connected.ok) << connected.value;
  for (const std::string& remote : {"https://" + github() + "#@" + bystander() + "/me/notes.git",
                                    "https://" + github() + "?@" + bystander() + "/me/notes.git",
                                    "https://" + bystander() + "?@" + github() + "/me/notes.git"}) {
    SCOPED_TRACE(remote);
    auto config = *laptop.git_json();
    config.remote = remote;
    save_git_config(laptop.sync_dir(), config);
    // A token kept for the address as it was typed, as one connected before
    // addresses were read one way would have.
    write_secret_for_remote(*laptop.tc, remote, kConnectToken);
    const Answer run = laptop.tc.call("git_sync_run", R"({"args":{"org_id":"org-1","mode":"sync"}})");
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.value,
              "This space's repository address could be read as naming a second server, so Zelt does not sync it. "
              "Change it in the sync card to the repository's plain https:// address.");
  }
  EXPECT_TRUE(hidden.requests().empty());
}

TEST(GitCredentialsTest, ARemoteThatReadersCouldPartOnGetsNoTokenForEitherServer) {
  ensure_git_library();
  struct Case {
    const char* remote;
    const char* asked;  // the address libgit2 asks for
  };
  const Case cases[] = {
      {"https://b.example?@a.example/me/notes.git", "https://b.example/me/notes.git"},
      {"https://b.example?@a.example/me/notes.git", "https://a.example/me/notes.git"},
      {"https://a.example#@b.example/me/notes.git", "https://a.example/me/notes.git"},
      {"https://b.example\\@a.example/me/notes.git", "https://b.example/me/notes.git"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remote);
    GitCredentialsState state{c.remote, "", std::string(kConnectToken)};
    git_credential* given = nullptr;
    EXPECT_EQ(provide_git_credentials(state, &given, c.asked, nullptr, GIT_CREDENTIAL_USERPASS_PLAINTEXT), -1);
    EXPECT_EQ(given, nullptr);
  }
  GitCredentialsState plain{"https://A.example/me/notes.git", "", std::string(kConnectToken)};
  git_credential* given = nullptr;
  ASSERT_EQ(provide_git_credentials(plain, &given, "https://a.example/me/notes.git", nullptr,
                                    GIT_CREDENTIAL_USERPASS_PLAINTEXT),
            0);
  git_credential_free(given);
}

// libgit2 1.5 asks for an IPv6 remote without the brackets; the token goes to
// that writing of the remote's own address and to no other.
TEST(GitCredentialsTest, AnIpv6RemoteGetsItsTokenWhenLibgit2AsksWithoutBrackets) {
  ensure_git_library();
  struct Case {
    const char* remote;
    const char* asked;
    int answer;
  };
  const Case cases[] = {
      {"https://[::1]:8443/me/notes.git", "https://::1:8443/me/notes.git", 0},
      {"https://[::1]:8443/me/notes.git", "https://[::1]:8443/me/notes.git", 0},
      {"https://[::1]/me/notes.git", "https://::1/me/notes.git", 0},
      {"https://[::1]:8443/me/notes.git", "https://::1:84430/me/notes.git", -1},
      {"https://[::1]/me/notes.git", "https://::1:8443/me/notes.git", -1},
      {"https://[::1]:8443/me/notes.git", "https://::2:8443/me/notes.git", -1},
      {"https://[::1]:8443/me/notes.git", "http://::1:8443/me/notes.git", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.remote) + " asked " + c.asked);
    GitCredentialsState state{c.remote, "", std::string(kConnectToken)};
    git_credential* given = nullptr;
    EXPECT_EQ(provide_git_credentials(state, &given, c.asked, nullptr, GIT_CREDENTIAL_USERPASS_PLAINTEXT), c.answer);
    if (given) git_credential_free(given);
  }
}

}  // namespace
}  // namespace zelt::git_sync
