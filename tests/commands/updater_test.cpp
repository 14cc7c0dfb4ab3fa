/*
 * Takes update_check and update_install from feed address to installed program, with a loopback
 * server, a temporary installation of 0.3.4 and freshly made minisign keys. A check that finds a
 * newer version holds that release in the core; an install downloads the held package, verifies
 * its signature and switches the `current` link. The tests follow this shared state: which answers
 * keep the held release, which drop it, and that a refused package leaves the installation as it
 * was. Refusals are compared by their text, since that is what the person reads.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/updater.h"
#include "commands/updater_state.h"
#include "core/base64.h"
#include "core/error.h"
#include "core/files.h"
#include "platform/updater/release_feed.h"
#include "platform/updater/self_updater.h"
#include "support/http_server.h"
#include "support/release_fixtures.h"
#include "support/test_core.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

// Returns the text of a failed answer. An answer that succeeded is recorded as a test failure, but
// the function still returns, so the caller's comparison runs too. Values that are not strings
// come back as JSON.
std::string rejection(const Answer& a) {
  EXPECT_FALSE(a.ok) << a.value;
  return a.value.is_string() ? a.value.get<std::string>() : a.value.dump();
}

// A feed on 127.0.0.1, an installation of 0.3.4 and a core whose update key is ours.
struct UpdaterTest : ::testing::Test {
  // Has to stay above both key pairs, which are built inside this folder.
  testing::TempDir keys_dir;
  testing::MinisignKeyPair ours{keys_dir / "ours"};
  // Never configured as the update key; it serves to sign a package that has to be refused.
  testing::MinisignKeyPair theirs{keys_dir / "theirs"};
  testing::TempDir install;
  testing::TestHttpServer server;
  std::unique_ptr<testing::TestCore> t;

  void SetUp() override {
    testing::make_installation(install.path(), "0.3.4", "program 0.3.4");
    t = core_with_key(ours.configured_pubkey());
  }

  // Sets no endpoints, because these tests pass the feed address with each check. Calling it again
  // gives a new core over the same installation folder.
  std::unique_ptr<testing::TestCore> core_with_key(std::string pubkey) {
    AppConfig config;
    config.version = "0.3.4";
    config.updater.pubkey = std::move(pubkey);
    config.updater.install_dir = install.path();
    return std::make_unique<testing::TestCore>(config);
  }

  // Serves latest.json for `version` with this package and signature file.
  void publish(const std::string& version, const std::string& package, const std::string& signature,
               const std::string& extra = "") {
    server.serve("/zelt.tar.gz", package, 200, "application/gzip");
    // `extra` is pasted into the JSON text after the version, so it has to be empty or start with
    // a comma, as in ,"notes":"Faster sync".
    Json feed = Json::parse(R"({"version":")" + version + "\"" + extra + "}");
    // The feed carries the whole signature file as one Base64 string.
    feed["platforms"][platform::release_target()] = {{"url", server.url("/zelt.tar.gz")},
                                                     {"signature", base64_encode(signature)}};
    server.serve("/latest.json", feed.dump());
  }
  // Signs exactly the bytes it serves, for the same version the feed names. Tests that need a
  // mismatch call publish themselves.
  void publish_signed(const std::string& version, const std::string& program, bool legacy = false) {
    std::string package = testing::make_release_package(program);
    publish(version, package, ours.sign_release(package, version, legacy));
  }

  Answer check() { return t->call("update_check", R"({"feed":")" + server.url("/latest.json") + "\"}"); }
  Answer install_held() { return t->call("update_install"); }
};

TEST_F(UpdaterTest, FeedAddressIsChecked) {
  struct Case {
    const char* feed;
    const char* text;
  };
  const Case refused[] = {
      {"", "The update feed is not an address."},
      {"latest.json", "The update feed is not an address."},
      {"https://exa mple.com/latest.json", "The update feed is not an address."},
      {"http://example.com/latest.json", "The update feed must be an https address."},
      {"http://10.0.0.1/latest.json", "The update feed must be an https address."},
      {"http://localhost.example.com/latest.json", "The update feed must be an https address."},
      {"ftp://example.com/latest.json", "The update feed must be an https address."},
      {"https://example.com/releases", "The update feed must point at a latest.json file."},
      {"https://example.com/releases?file=latest.json", "The update feed must point at a latest.json file."},
      {"https://example.com/latest.JSON", "The update feed must point at a latest.json file."},
      {"https://example.com/latest.json/", "The update feed must point at a latest.json file."},
      {"http://127.0.0.1/releases", "The update feed must point at a latest.json file."},
  };
  for (const auto& c : refused) {
    // The same address goes through the command, for the text a person sees, and straight through
    // the function, which has to throw.
    EXPECT_EQ(rejection(t->call("update_check", Json{{"feed", c.feed}}.dump())), c.text) << c.feed;
    EXPECT_THROW(checked_feed_address(c.feed), AppError) << c.feed;
  }
  // Here `text` is the address that comes back. Surrounding blanks go, Unicode ones such as U+3000
  // and U+00A0 included, x/../ is resolved and the fragment #top is dropped, while the query
  // ?channel=beta stays.
  const Case accepted[] = {
      {"  https://example.com/latest.json \t", "https://example.com/latest.json"},
      {"\u3000https://example.com/latest.json\u00a0", "https://example.com/latest.json"},
      {"\u2003http://localhost:8080/latest.json\u2029", "http://localhost:8080/latest.json"},
      {"https://example.com/desktop/latest.json?channel=beta", "https://example.com/desktop/latest.json?channel=beta"},
      {"https://example.com/feed-v2.json", "https://example.com/feed-v2.json"},
      {"http://localhost:8080/latest.json", "http://localhost:8080/latest.json"},
      {"http://127.0.0.1/x/../latest.json", "http://127.0.0.1/latest.json"},
      {"http://[::1]:9/latest.json#top", "http://[::1]:9/latest.json"},
  };
  for (const auto& c : accepted) EXPECT_EQ(checked_feed_address(c.feed), c.text);
  // A number is refused while the arguments are read, before the address rules apply.
  EXPECT_EQ(rejection(t->call("update_check", R"({"feed":5})")),
            "invalid args `feed` for command `update_check`: invalid type: integer `5`, expected a string");
}

TEST_F(UpdaterTest, NewerReleaseIsDescribedThenInstalled) {
  std::string package = testing::make_release_package("program 0.3.5");
  publish("0.3.5", package, ours.sign_release(package, "0.3.5"),
          R"(,"notes":"Faster sync","pub_date":"2026-03-01T09:05:07.5+01:00")");
  // The address is sent with blanks around it, so trimming is also tested through the command.
  Answer a = t->call("update_check", R"({"feed":"  )" + server.url("/latest.json") + "  \"}");
  ASSERT_TRUE(a.ok) << a.value;
  // The date keeps its own offset and is not turned into UTC. Its form changes: 09:05:07.5+01:00
  // becomes 9:05:07.5 +01:00:00, without the leading zero of the hour and with seconds in the
  // offset.
  EXPECT_EQ(a.value.dump(),
            R"({"version":"0.3.5","current_version":"0.3.4","date":"2026-03-01 9:05:07.5 +01:00:00","body":"Faster sync"})");

  Answer done = install_held();
  ASSERT_TRUE(done.ok) << done.value;
  EXPECT_TRUE(done.value.is_null());
  EXPECT_EQ(fs::read_symlink(install / "current"), "versions/0.3.5");
  EXPECT_EQ(read_file_or_throw(install / "current/bin/zelt"), "program 0.3.5");
  EXPECT_EQ(server.hits("/zelt.tar.gz"), 1);
  // A finished install uses up the held release, so a second one has nothing to work on.
  EXPECT_EQ(rejection(install_held()), "No update is waiting: check for updates first.");
}

TEST_F(UpdaterTest, LegacySignaturesInstallToo) {
  publish_signed("1.0.0", "program 1.0.0", /*legacy=*/true);
  ASSERT_TRUE(check().ok);
  Answer done = install_held();
  ASSERT_TRUE(done.ok) << done.value;
  EXPECT_EQ(read_file_or_throw(install / "current/bin/zelt"), "program 1.0.0");
}

TEST_F(UpdaterTest, NothingNewerAnswersNullAndForgetsTheHeldRelease) {
  EXPECT_EQ(rejection(install_held()), "No update is waiting: check for updates first.");
  publish_signed("0.3.5", "program 0.3.5");
  Answer first = check();
  ASSERT_TRUE(first.ok) << first.value;
  EXPECT_FALSE(first.value.is_null());
  // The feed has neither pub_date nor notes; both members are still answered, as null.
  EXPECT_EQ(first.value["date"], nullptr);
  EXPECT_EQ(first.value["body"], nullptr);

  // The feed now offers the version already installed. This check succeeds with null, and that
  // drops the 0.3.5 held since the first check.
  publish_signed("0.3.4", "program 0.3.4");
  Answer same = check();
  ASSERT_TRUE(same.ok) << same.value;
  EXPECT_TRUE(same.value.is_null());
  EXPECT_EQ(rejection(install_held()), "No update is waiting: check for updates first.");
  // A check reads only the feed; the package is not fetched until an install.
  EXPECT_EQ(server.hits("/zelt.tar.gz"), 0);
}

TEST_F(UpdaterTest, BadFeedsFailWithTheirReasonAndKeepTheHeldRelease) {
  publish_signed("0.3.5", "program 0.3.5");
  ASSERT_TRUE(check().ok);

  // From here on only /latest.json is replaced. The package of the first check stays at
  // /zelt.tar.gz, so the install at the end can still download it.
  server.serve("/latest.json", "oops", 500, "text/plain");
  EXPECT_EQ(rejection(check()), "The update feed answered with HTTP status 500.");
  server.serve("/latest.json", "<html>not json</html>");
  // Only the start is compared, because the parser's own words follow it.
  EXPECT_EQ(rejection(check()).rfind("The update feed is not valid JSON: ", 0), 0u);
  server.serve("/latest.json", R"({"version":"0.4.0","platforms":{}})");
  EXPECT_EQ(rejection(check()), "The update feed offers no package for " + platform::release_target() + ".");
  // 2 << 20 is 2097152 bytes of blanks, twice the limit of 1048576 named in the message. The size
  // is reported, not the invalid JSON.
  server.serve("/latest.json", std::string(2 << 20, ' '));
  EXPECT_EQ(rejection(check()), "Could not reach the update feed: the answer is larger than 1048576 bytes");
  testing::RefusingPort refusing;
  std::string unreachable = rejection(t->call("update_check", Json{{"feed", refusing.url("/latest.json")}}.dump()));
  // libcurl's own words go to the log; the person reads what failed and what to check.
  EXPECT_EQ(unreachable, "Could not reach the update feed: 127.0.0.1:" + std::to_string(refusing.port()) +
                             " did not accept the connection; check the network connection, and that the server is running");
  const auto lines = t->log->lines();
  // The log has to hold a warning with the connection error. Only its beginning is compared, up to
  // the word "port", since the port number differs between runs.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const CaptureSink::Line& l) {
    return l.level == LogLevel::Warn && l.message.starts_with("GET 127.0.0.1: Failed to connect to 127.0.0.1 port");
  })) << unreachable;

  // The release of the first check is still the one to install.
  Answer done = install_held();
  // Unlike an answer of nothing newer, a check that fails leaves the held release in place.
  ASSERT_TRUE(done.ok) << done.value;
  EXPECT_EQ(read_file_or_throw(install / "current/bin/zelt"), "program 0.3.5");
}

TEST_F(UpdaterTest, PackagesThatFailTheirCheckChangeNothing) {
  const std::string package = testing::make_release_package("program 0.3.5");
  std::string tampered = package;
  // Flips one bit in the middle of the package and leaves its length alone, so only the signature
  // can tell the difference.
  tampered[tampered.size() / 2] ^= 0x01;
  std::string forged = ours.sign(package, false, "timestamp:1 file:zelt.tar.gz");
  const std::string old_package = testing::make_release_package("program 0.3.0");
  const std::string target = platform::release_target();
  const std::string other_package = "The update's signature was made for another package than zelt-0.3.5-" + target +
                                    ".tar.gz, so it was not installed.";
  // Changes the trusted comment after signing. "timestamp:1" is 11 characters long and so is its
  // replacement, so just the digit differs. The package signature still fits, and only the
  // signature over the comment fails.
  forged.replace(forged.find("timestamp:1"), 11, "timestamp:9");

  struct Case {
    const char* what;
    std::string served;
    std::string signature;
    std::string text;
  };
  // The forged comment names zelt.tar.gz, which is not the expected package name either, yet the
  // answer speaks of an altered comment: the comment is verified before its file name is used. In
  // the last case the right name stands inside a note: field after the tab, and that does not
  // count as a file: field.
  const std::vector<Case> cases = {
      {"a tampered byte", tampered, ours.sign_release(package, "0.3.5"),
       "The update's signature does not match the downloaded package, so it was not installed."},
      {"another key", package, theirs.sign_release(package, "0.3.5"),
       "The update was not signed with Zelt's update key, so it was not installed."},
      {"a forged trusted comment", package, forged,
       "The update's signature has an altered trusted comment, so it was not installed."},
      // Genuine signatures of other packages: an old release replayed under a newer version.
      {"an old package offered as a newer version", old_package, ours.sign_release(old_package, "0.3.0"), other_package},
      {"a comment naming no file", package, ours.sign(package, false, "timestamp:1"), other_package},
      {"a comment naming the file in passing", package,
       ours.sign(package, false, "timestamp:1\tnote:file:" + platform::release_package_name("0.3.5", target)),
       other_package},
  };
  // Taken once before the loop and compared after each refusal, so a change left by one case would
  // show at once.
  const auto before = testing::snapshot_tree(install.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round needs a new publish and check, because a refused install drops the held release.
    publish("0.3.5", c.served, c.signature);
    ASSERT_TRUE(check().ok);
    EXPECT_EQ(rejection(install_held()), c.text);
    EXPECT_EQ(testing::snapshot_tree(install.path()), before);
    // The refused release is gone: a new check is needed.
    EXPECT_EQ(rejection(install_held()), "No update is waiting: check for updates first.");
  }

  publish_signed("0.3.5", "program 0.3.5");
  // Replaces the package with a 404 after the feed was published, so the check succeeds and only
  // the download fails.
  server.serve("/zelt.tar.gz", "", 404, "text/plain");
  ASSERT_TRUE(check().ok);
  EXPECT_EQ(rejection(install_held()), "The update download answered with HTTP status 404.");
  EXPECT_EQ(testing::snapshot_tree(install.path()), before);
}

TEST_F(UpdaterTest, WithoutAKeyNothingIsInstalled) {
  t = core_with_key("");
  publish_signed("0.3.5", "program 0.3.5");
  // Checking works without a key; the key matters first when installing.
  ASSERT_TRUE(check().ok);
  const auto before = testing::snapshot_tree(install.path());
  EXPECT_EQ(rejection(install_held()), "No update key is configured, so no update can be installed.");
  // The missing key is noticed before the download starts, so the package was never requested.
  EXPECT_EQ(server.hits("/zelt.tar.gz"), 0);

  // This key is valid Base64, but the text inside is not a minisign public key, so the answer
  // differs from the one for an empty key. The feed and package published above are still served.
  t = core_with_key(base64_encode("untrusted comment: not a key\nAAAA\n"));
  ASSERT_TRUE(check().ok);
  EXPECT_EQ(rejection(install_held()), "The configured update key is not the Base64 of a minisign public-key file.");
  EXPECT_EQ(testing::snapshot_tree(install.path()), before);
}

TEST_F(UpdaterTest, ABrokenStateIsReported) {
  // An exception thrown while the held release is locked leaves the state marked as broken. The
  // exception itself still reaches the caller.
  EXPECT_THROW(t->core->state<HeldUpdate>().with_lock([](auto&) -> int { throw std::runtime_error("crash"); }),
               std::runtime_error);
  EXPECT_EQ(rejection(install_held()), "update state poisoned");
  // With a good feed in place, the broken state is the only reason left for the check to fail. The
  // mark outlasts the refused install before it.
  publish_signed("0.3.5", "program 0.3.5");
  EXPECT_EQ(rejection(check()), "update state poisoned");
}

}  // namespace
}  // namespace zelt
