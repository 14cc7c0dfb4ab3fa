/*
 * Drives the updater service functions directly, over a local HTTP server that plays the release
 * feed and a temporary folder that plays the installation. A test publishes a signed release,
 * builds a core whose configuration names the feed, checks, then installs. The check has to come
 * first, because the install uses the release it found and reports its progress to a channel.
 */
#include <gtest/gtest.h>

#include "commands/updater_service.h"
#include "core/base64.h"
#include "core/error.h"
#include "core/files.h"
#include "platform/updater/release_feed.h"
#include "support/http_server.h"
#include "support/release_fixtures.h"
#include "support/test_core.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

// The shell's updater service over a build whose default feed is a local one.
struct UpdaterServiceTest : ::testing::Test {
  // Declared before `key`, which writes into this folder: members are built in declaration order
  // and destroyed in reverse.
  testing::TempDir keys_dir;
  testing::MinisignKeyPair key{keys_dir / "key"};
  testing::TempDir install;
  testing::TestHttpServer server;

  void SetUp() override { testing::make_installation(install.path(), "0.3.4", "program 0.3.4"); }

  std::unique_ptr<testing::TestCore> build_with_feed(std::vector<std::string> endpoints) {
    AppConfig config;
    config.version = "0.3.4";
    config.updater.endpoints = std::move(endpoints);
    config.updater.pubkey = key.configured_pubkey();
    config.updater.install_dir = install.path();
    return std::make_unique<testing::TestCore>(config);
  }

  // The bytes last published, kept so that a test can compare the reported progress with their
  // size.
  std::string package;

  void publish(const std::string& version) {
    package = testing::make_release_package("program " + version);
    server.serve("/zelt.tar.gz", package, 200, "application/gzip");
    Json feed{{"version", version}};
    // The entry is keyed by the target of the machine running the test, so the check finds a
    // package wherever the test runs.
    feed["platforms"][platform::release_target()] = {{"url", server.url("/zelt.tar.gz")},
                                                     {"signature", base64_encode(key.sign_release(package, version))}};
    server.serve("/latest.json", feed.dump());
  }
};

TEST_F(UpdaterServiceTest, CheckAnswersTheVersionTheBuildsFeedOffersAndInstallsIt) {
  publish("0.3.5");
  auto t = build_with_feed({server.url("/latest.json")});
  EXPECT_EQ(updater_service_feed(*t->core), server.url("/latest.json"));
  Json found = updater_service_check(*t->core);
  EXPECT_EQ(found.value("version", ""), "0.3.5");
  EXPECT_EQ(found.value("current_version", ""), "0.3.4");

  updater_service_install(*t->core, channel_id_of(Json("__CHANNEL__:7")));
  // The link is relative to the installation folder and is what selects the version in use.
  EXPECT_EQ(fs::read_symlink(install / "current"), "versions/0.3.5");
  EXPECT_EQ(read_file_or_throw(install / "current/bin/zelt"), "program 0.3.5");

  auto messages = t->events->channel_messages();
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages.front().first, 7u);
  EXPECT_EQ(messages.front().second.value("event", ""), "Started");
  EXPECT_EQ(messages.back().second.value("event", ""), "Finished");
  std::uint64_t received = 0;
  // The number of chunks is left open; only their sum has to equal the package size.
  for (const auto& [id, m] : messages)
    if (m.value("event", "") == "Progress") received += m["data"]["chunkLength"].get<std::uint64_t>();
  EXPECT_EQ(received, package.size());
}

TEST_F(UpdaterServiceTest, NoUpdateWhenTheFeedOffersNothingNewerOrTheBuildHasNoFeed) {
  publish("0.3.4");
  auto same = build_with_feed({server.url("/latest.json")});
  EXPECT_TRUE(updater_service_check(*same->core).is_null());

  auto without = build_with_feed({});
  EXPECT_TRUE(updater_service_feed(*without->core).is_null());
  EXPECT_TRUE(updater_service_check(*without->core).is_null());
  // The single request came from the first core. The one without endpoints answered null without
  // asking the server.
  EXPECT_EQ(server.hits("/latest.json"), 1);
  try {
    updater_service_install(*without->core, std::nullopt);
    FAIL() << "installed without a release";
  } catch (const AppError& e) {
    EXPECT_EQ(e.message(), "No update is waiting: check for updates first.");
  }
}

TEST_F(UpdaterServiceTest, ChannelArgumentsAreReadStrictly) {
  EXPECT_EQ(channel_id_of(Json("__CHANNEL__:12")), 12u);
  // Prefix without digits, digits followed by a letter, digits without prefix, a number and null:
  // each gives no channel instead of an error.
  for (const Json& bad : {Json("__CHANNEL__:"), Json("__CHANNEL__:1x"), Json("12"), Json(12), Json(nullptr)})
    EXPECT_EQ(channel_id_of(bad), std::nullopt) << bad.dump();
}

}  // namespace
}  // namespace zelt
