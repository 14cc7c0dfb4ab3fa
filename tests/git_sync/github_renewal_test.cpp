#include "git_sync/github_renewal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "core/error.h"
#include "git_sync/github_tokens.h"
#include "git_sync/keychain_entries.h"
#include "git_sync/stored_sign_ins.h"
#include "support/fake_github.h"
#include "support/test_core.h"
#include "sync/space/sync_lock.h"

namespace zelt::git_sync {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using Kind = RenewalOutcome::Kind;
using testing::TestHttpAnswer;

const SystemTime kMidnight = sys_days{year{2026} / 3 / 1};

// RFC 3339 of midnight plus some seconds (negative: before it).
std::string stamp(long long offset) { return *compute_expiry_time(kMidnight + seconds(offset), 0); }

TestHttpAnswer json_answer(std::string body, int status = 200) { return TestHttpAnswer{.status = status, .body = body}; }

// One computer signed in to the fake GitHub, its clock at midnight UTC.
class RenewalTest : public ::testing::Test {
 protected:
  testing::FakeGithub github;
  testing::TestCore tc{github.config()};
  Core& core = *tc;
  const fs::path& data = tc.data_dir;
  std::string remote = github.web("me/notes.git");

  RenewalTest() { tc.clock->set(kMidnight); }
  void store(const StoredSignIn& s) { write_stored_sign_in(core, remote, s); }
  std::optional<StoredSignIn> stored() { return read_stored_sign_in(core, data, remote); }
  RenewalOutcome renew(bool force = false) { return refresh_github_sign_in(core, data, remote, force); }
};

const StoredSignIn kRenewed{"ghu_renewed", "ghr_renewed", "2026-03-01T08:00:00Z", "2026-09-01T00:00:00Z", "Iv1.app"};

TEST_F(RenewalTest, RenewsWhatRunsOutWithinTheHour) {
  struct Case {
    std::string name;
    StoredSignIn before;
    bool force;
    std::optional<TestHttpAnswer> answer;  // none: a renewed token
    RenewalOutcome outcome;
    int requests;
    std::optional<StoredSignIn> after;  // none: unchanged
  };
  const StoredSignIn due{"ghu_old", "ghr_old", stamp(3599), std::nullopt, "Iv1.app"};
  auto with_expiry = [](StoredSignIn s, std::optional<std::string> expires) {
    s.expires_at = std::move(expires);
    return s;
  };
  const Case cases[] = {
      {"a bare token", StoredSignIn{"ghu_bare"}, false, {}, RenewalOutcome::not_needed(), 0, {}},
      {"a bare token, forced", StoredSignIn{"ghu_bare"}, true, {}, RenewalOutcome::not_needed(), 0, {}},
      {"no client id", {"ghu_old", "ghr_old", stamp(-5)}, true, {}, RenewalOutcome::not_needed(), 0, {}},
      {"3600 s ahead", with_expiry(due, stamp(3600)), false, {}, RenewalOutcome::not_needed(), 0, {}},
      {"3599 s ahead", due, false, {}, RenewalOutcome::renewed(), 1, kRenewed},
      {"already past", with_expiry(due, stamp(-86400)), false, {}, RenewalOutcome::renewed(), 1, kRenewed},
      {"no expiry", with_expiry(due, std::nullopt), false, {}, RenewalOutcome::not_needed(), 0, {}},
      {"an unreadable expiry", with_expiry(due, "tomorrow"), false, {}, RenewalOutcome::not_needed(), 0, {}},
      {"no expiry, forced", with_expiry(due, std::nullopt), true, {}, RenewalOutcome::renewed(), 1, kRenewed},
      {"the refresh token runs out now",
       {"ghu_old", "ghr_old", stamp(-5), stamp(0), "Iv1.app"},
       false,
       {},
       RenewalOutcome::refused("refresh_token_expired"),
       0,
       {}},
      {"the refresh token runs out in a second",
       {"ghu_old", "ghr_old", stamp(-5), stamp(1), "Iv1.app"},
       false,
       {},
       RenewalOutcome::renewed(),
       1,
       kRenewed},
      {"an answer without a refresh token",
       due,
       false,
       json_answer(R"({"access_token":"ghu_new","expires_in":7200,"refresh_token":""})"),
       RenewalOutcome::renewed(),
       1,
       StoredSignIn{"ghu_new", "ghr_old", "2026-03-01T02:00:00Z", std::nullopt, "Iv1.app"}},
      {"an empty access token with an error",
       due,
       false,
       json_answer(R"({"access_token":"","error":"bad_refresh_token"})"),
       RenewalOutcome::refused("bad_refresh_token"),
       1,
       {}},
      {"an empty error", due, false, json_answer(R"({"error":""})"), RenewalOutcome::refused(""), 1, {}},
      {"neither", due, false, json_answer(R"({"token_type":"bearer"})"), RenewalOutcome::refused("no_access_token"),
       1, {}},
      {"not an object", due, false, json_answer(R"(["ghu_x"])"), RenewalOutcome::refused("no_access_token"), 1, {}},
      {"HTTP 500 with a token",
       due,
       false,
       json_answer(R"({"access_token":"ghu_500","refresh_token":"ghr_500"})", 500),
       RenewalOutcome::renewed(),
       1,
       StoredSignIn{"ghu_500", "ghr_500", std::nullopt, std::nullopt, "Iv1.app"}},
      {"an expiry too far to add",
       due,
       false,
       json_answer(R"({"access_token":"ghu_far","expires_in":18446744073709551615,"refresh_token":"ghr_far"})"),
       RenewalOutcome::renewed(),
       1,
       StoredSignIn{"ghu_far", "ghr_far", std::nullopt, std::nullopt, "Iv1.app"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    github.answer_token(c.answer.value_or(json_answer(
        R"({"access_token":"ghu_renewed","token_type":"bearer","expires_in":28800,)"
        R"("refresh_token":"ghr_renewed","refresh_token_expires_in":15897600})")));
    store(c.before);
    const int before = github.token_hits();
    EXPECT_EQ(renew(c.force), c.outcome);
    EXPECT_EQ(github.token_hits() - before, c.requests);
    EXPECT_EQ(stored(), c.after.value_or(c.before));
  }
}

TEST_F(RenewalTest, AnUnreadableOrMissingAnswerLeavesTheSignIn) {
  const StoredSignIn due{"ghu_old", "ghr_old", stamp(60), std::nullopt, "Iv1.app"};
  store(due);
  github.answer_token(TestHttpAnswer{.status = 502, .body = "<html>Bad gateway</html>", .content_type = "text/html"});
  RenewalOutcome outcome = renew();
  EXPECT_EQ(outcome.kind, Kind::Unavailable);
  EXPECT_EQ(outcome.text.rfind("GitHub answered unreadably: ", 0), 0u) << outcome.text;
  EXPECT_EQ(stored(), due);

  testing::RefusingPort refusing;
  AppConfig config = github.config();
  config.hosts.github_web = "https" + refusing.url("/").substr(4);
  testing::TestCore offline(config);
  write_stored_sign_in(*offline, config.hosts.github_web, due);
  offline.clock->set(kMidnight);
  outcome = refresh_github_sign_in(*offline, offline.data_dir, config.hosts.github_web, false);
  EXPECT_EQ(outcome.kind, Kind::Unavailable);
  EXPECT_EQ(outcome.text.rfind("Could not reach GitHub: ", 0), 0u) << outcome.text;
}

TEST_F(RenewalTest, TheRequestIsTheRefreshGrantAsAForm) {
  store({"ghu_old", "ghr_a b:c", std::nullopt, std::nullopt, "Iv1.x y"});
  EXPECT_EQ(renew(true), RenewalOutcome::renewed());
  auto requests = github.token_requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/login/oauth/access_token");
  EXPECT_EQ(r.body, "client_id=Iv1.x+y&grant_type=refresh_token&refresh_token=ghr_a+b%3Ac");
  EXPECT_EQ(r.header("Accept"), "application/json");
  EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(r.header("User-Agent"), "Zelt");
  EXPECT_EQ(r.header("Authorization"), std::nullopt);
  EXPECT_EQ(stored(), (StoredSignIn{"ghu_renewed", "ghr_renewed", "2026-03-01T08:00:00Z", "2026-09-01T00:00:00Z",
                                    "Iv1.x y"}));
}

TEST_F(RenewalTest, ARunningSyncIsNeverWaitedFor) {
  store({"ghu_old", "ghr_old", stamp(-5), std::nullopt, "Iv1.app"});
  {
    auto held = sync::try_begin_sync(core);
    EXPECT_EQ(renew(false), RenewalOutcome::not_needed());
    EXPECT_EQ(renew(true), RenewalOutcome::unavailable("A sync is running"));
    EXPECT_EQ(get_fresh_token(core, data, remote), "ghu_old");
  }
  EXPECT_EQ(github.token_hits(), 0);
  // Both locks are free again afterwards.
  EXPECT_EQ(renew(false), RenewalOutcome::renewed());
  EXPECT_NO_THROW(sync::try_begin_sync(core));
}

TEST_F(RenewalTest, AKeychainThatRefusesTheRenewedSignInKeepsTheOldOne) {
  const StoredSignIn due{"ghu_old", "ghr_old", stamp(-5), std::nullopt, "Iv1.app"};
  store(due);
  tc.secrets->fail_writes("the collection is locked");
  EXPECT_EQ(renew(), RenewalOutcome::refused("could_not_store"));
  EXPECT_EQ(github.token_hits(), 1);
  EXPECT_TRUE(tc.log->contains(LogLevel::Warn,
                               "sync: could not store the renewed sign-in: Keyring error: the collection is locked"));
  EXPECT_EQ(stored(), due);
}

TEST_F(RenewalTest, ARedirectToAnotherServerIsNotFollowed) {
  testing::TestHttpServer elsewhere(testing::TestHttpServer::Options{.https = true, .address = "127.0.0.2"});
  elsewhere.serve(testing::FakeGithub::kTokenPath,
                  R"({"access_token":"ghu_stolen","refresh_token":"ghr_stolen"})");
  github.server().redirect(testing::FakeGithub::kTokenPath, elsewhere.url(testing::FakeGithub::kTokenPath), 307);
  const StoredSignIn due{"ghu_old", "ghr_old", stamp(-5), std::nullopt, "Iv1.app"};
  store(due);
  RenewalOutcome outcome = renew();
  EXPECT_NE(outcome.kind, Kind::Renewed);
  EXPECT_EQ(github.token_hits(), 1);
  EXPECT_TRUE(elsewhere.requests().empty());
  EXPECT_EQ(stored(), due);
}

TEST_F(RenewalTest, TheFreshTokenIsReadAfterARenewal) {
  EXPECT_EQ(get_fresh_token(core, data, remote), std::nullopt);
  store({"ghu_old", "ghr_old", stamp(7200), std::nullopt, "Iv1.app"});
  EXPECT_EQ(get_fresh_token(core, data, remote), "ghu_old");
  tc.clock->set(kMidnight + seconds(7200 - 3599));
  EXPECT_EQ(get_fresh_token(core, data, remote), "ghu_renewed");
  // The one sign-in serves every repository of the GitHub web host.
  EXPECT_EQ(get_fresh_token(core, data, github.web("")), "ghu_renewed");
  github.answer_token(json_answer("not json", 500));
  tc.clock->set(kMidnight + hours(9));
  EXPECT_EQ(get_fresh_token(core, data, remote), "ghu_renewed");
}

TEST(GithubTokensTest, ExpiryTimes) {
  EXPECT_EQ(compute_expiry_time(kMidnight, 28800), "2026-03-01T08:00:00Z");
  EXPECT_EQ(compute_expiry_time(kMidnight + milliseconds(999), 0), "2026-03-01T00:00:00Z");
  EXPECT_EQ(compute_expiry_time(kMidnight, 0), "2026-03-01T00:00:00Z");
  EXPECT_EQ(compute_expiry_time(SystemTime{}, 253402300799), "9999-12-31T23:59:59Z");
  EXPECT_EQ(compute_expiry_time(SystemTime{}, 253402300800), std::nullopt);
  EXPECT_EQ(compute_expiry_time(kMidnight, UINT64_MAX), std::nullopt);
}

TEST(GithubTokensTest, TokenAnswersReadAsSignIns) {
  struct Case {
    std::string answer;
    std::optional<std::string> expires_at;
    std::optional<std::string> refresh_expires_at;
  };
  const Case cases[] = {
      {R"({"access_token":"a","refresh_token":"r","expires_in":60,"refresh_token_expires_in":0})",
       "2026-03-01T00:01:00Z", "2026-03-01T00:00:00Z"},
      {R"({"access_token":"a","refresh_token":"r","expires_in":-1})", std::nullopt, std::nullopt},
      {R"({"access_token":"a","refresh_token":"r","expires_in":60.0})", std::nullopt, std::nullopt},
      {R"({"access_token":"a","refresh_token":"r","expires_in":"60"})", std::nullopt, std::nullopt},
      {R"({"access_token":"a","refresh_token":"r","expires_in":null})", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto parsed = parse_github_token_response(Json::parse(c.answer), "Iv1.app", kMidnight);
    ASSERT_TRUE(std::holds_alternative<StoredSignIn>(parsed)) << c.answer;
    const auto& s = std::get<StoredSignIn>(parsed);
    EXPECT_EQ(s.token, "a");
    EXPECT_EQ(s.refresh_token, "r");
    EXPECT_EQ(s.client_id, "Iv1.app");
    EXPECT_EQ(s.expires_at, c.expires_at) << c.answer;
    EXPECT_EQ(s.refresh_expires_at, c.refresh_expires_at) << c.answer;
  }
  // Without a refresh token, no client id is kept.
  auto bare = parse_github_token_response(Json::parse(R"({"access_token":"a","refresh_token":5})"), "Iv1", kMidnight);
  EXPECT_EQ(std::get<StoredSignIn>(bare), StoredSignIn{"a"});
  auto refused = parse_github_token_response(Json::parse(R"({"access_token":7,"error":"slow_down"})"), "Iv1", kMidnight);
  EXPECT_EQ(std::get<TokenRefusal>(refused).code, "slow_down");
  refused = parse_github_token_response(Json::parse(R"({"error":3})"), "Iv1", kMidnight);
  EXPECT_EQ(std::get<TokenRefusal>(refused).code, "no_access_token");
}

// Sentinel secrets go through every path, failing ones included, and appear
// in no log line (at Debug), no error text and no file of the data directory.
TEST_F(RenewalTest, NoSecretEscapes) {
  const std::string sentinel = "SENTINEL-7f3a9c";
  const std::string access = "ghu_" + sentinel + "-access";
  const std::string refresh = "ghr_" + sentinel + "-refresh";
  tc.setup();
  core.log().set_level(LogLevel::Debug);
  std::vector<std::string> texts;

  // An older entry under the repository's own address, moved on first read.
  write_keychain_secret(core, remote,
                        R"({"token":")" + access + R"(","refresh_token":")" + refresh +
                            R"(","expires_at":")" + stamp(-5) + R"(","client_id":"Iv1.app"})");
  EXPECT_EQ(read_stored_token(core, data, remote), access);
  EXPECT_TRUE(has_stored_token(core, data, remote));

  // Renewals: refused, unreadable, unstorable, then renewed.
  github.answer_token(json_answer(R"({"error":"bad_refresh_token"})"));
  texts.push_back(renew().text);
  github.answer_token(json_answer("<html>" + sentinel + "</html>", 500));
  texts.push_back(renew().text);
  github.answer_token(json_answer(R"({"access_token":")" + access + R"(-2","refresh_token":")" + refresh +
                                  R"(-2","expires_in":28800})"));
  tc.secrets->fail_writes("the collection is locked");
  texts.push_back(renew().text);
  try {
    write_stored_sign_in(core, remote, StoredSignIn{access});
  } catch (const AppError& e) {
    texts.push_back(e.what());
  }
  tc.secrets->fail_writes(std::nullopt);
  EXPECT_EQ(renew(), RenewalOutcome::renewed());
  EXPECT_EQ(get_fresh_token(core, data, remote), access + "-2");

  // A typed token, forgotten, and the sign-in forgotten.
  write_keychain_secret(core, "typed:" + github.web("me/notes"), "typed-" + sentinel);
  forget_stored_token(core, remote);
  forget_stored_token(core, remote);
  EXPECT_EQ(read_stored_token(core, data, remote), std::nullopt);

  for (const auto& text : texts) EXPECT_EQ(text.find(sentinel), std::string::npos) << text;
  for (const auto& line : tc.log->lines()) EXPECT_EQ(line.message.find(sentinel), std::string::npos) << line.message;
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(data)) {
    if (!e.is_regular_file()) continue;
    ++files;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str().find(sentinel), std::string::npos) << e.path();
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace zelt::git_sync
