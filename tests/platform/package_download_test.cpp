// The update download as it reaches the disk: a package of the largest size
// the updater takes goes to a file of the installation piece by piece, so the
// process holds little of it at a time, and its signature is checked on that
// file; a package that fails on the way (too large, cut off, too slow, not
// the signed one) leaves nothing behind.
#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/error.h"
#include "core/json.h"
#include "platform/curl_http_client.h"
#include "platform/updater/release_feed.h"
#include "platform/updater/self_updater.h"
#include "support/build_paths.h"
#include "support/http_server.h"
#include "support/release_build.h"
#include "support/release_fixtures.h"
#include "support/test_core.h"

namespace zelt::testing {
namespace {

// A feed on 127.0.0.1 offering 99.0.0 with whatever package the test serves,
// signed as the small genuine package, and an installation of 0.3.4.
struct PackageDownloadTest : ::testing::Test {
  TempDir keys;
  MinisignKeyPair key{keys / "release"};
  TempDir install;
  TestHttpServer server;

  void SetUp() override {
    make_installation(install.path(), "0.3.4", "program 0.3.4");
    const std::string genuine = make_release_package("program 99.0.0");
    Json feed = {{"version", "99.0.0"}};
    feed["platforms"][platform::release_target()] = {{"url", server.url("/zelt.tar.gz")},
                                                     {"signature", base64_encode(key.sign_release(genuine, "99.0.0"))}};
    server.serve("/latest.json", feed.dump());
  }
  void serve_package(TestHttpAnswer answer) {
    answer.content_type = "application/gzip";
    server.serve("/zelt.tar.gz", std::move(answer));
  }
};

TEST_F(PackageDownloadTest, APackageOfTheLargestSizeGoesToDiskAndItsSignatureIsCheckedThere) {
  serve_package({.zeros = platform::kMaxPackageBytes});
  const auto before = snapshot_tree(install.path());
  TempDir data;
  const std::string commands = "update_check " + Json{{"feed", server.url("/latest.json")}}.dump() + "\nupdate_install {}\n";
  const ProgramRun run = run_with_input({zeltctl_path(), "--data-dir", data.path().string(), "--install-dir",
                                         install.path().string(), "--update-key", key.configured_pubkey()},
                                        commands);
  EXPECT_EQ(run.status, 1) << run.err;  // a line answered with an error
  ASSERT_TRUE(run.out.starts_with("ok ")) << run.out;
  EXPECT_EQ(run.out.substr(run.out.find('\n') + 1),
            "err \"The update's signature does not match the downloaded package, so it was not installed.\"\n")
      << run.out;
  EXPECT_EQ(server.hits("/zelt.tar.gz"), 1);
  // A whole GiB went through the process, which never held more than a small part of it.
  std::printf("peak memory of zeltctl while it fetched and checked a 1 GiB package: %ld MiB\n",
              run.peak_memory_kib / 1024);
  EXPECT_LT(run.peak_memory_kib, 256 * 1024);
  // The downloaded file is gone with the refused update.
  EXPECT_EQ(snapshot_tree(install.path()), before);
}

TEST_F(PackageDownloadTest, ADownloadThatFailsOnTheWayLeavesNothing) {
  struct Case {
    const char* story;
    TestHttpAnswer answer;
    std::string sentence;  // what the failure begins with
    std::string ends = "";  // and what it ends with
  };
  const Case cases[] = {
      {"larger than the updater takes", {.zeros = platform::kMaxPackageBytes + 1},
       "Could not download the update: the answer is larger than 1073741824 bytes"},
      {"cut off midway", {.body = std::string(200000, 'x'), .cut_after = 100000}, "Could not download the update: "},
      {"slower than the download's time limit", {.body = std::string(40, 'x'), .byte_gap = std::chrono::milliseconds(50)},
       "Could not download the update: 127.0.0.1:", " did not answer in time; check the network connection"},
  };
  platform::CurlHttpClient http;
  platform::UpdaterSettings settings;
  settings.endpoints = {server.url("/latest.json")};
  settings.pubkey = key.configured_pubkey();
  settings.install_dir = install.path();
  settings.current_version = "0.3.4";
  settings.package_time_limit = std::chrono::milliseconds(500);
  const platform::SelfUpdater updater(http, settings);
  const auto before = snapshot_tree(install.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    serve_package(c.answer);
    const auto release = updater.check();
    ASSERT_TRUE(release);
    std::string failure;
    try {
      updater.download_and_install(*release);
    } catch (const AppError& e) {
      failure = e.display();
    }
    EXPECT_TRUE(failure.starts_with(c.sentence)) << failure;
    EXPECT_TRUE(failure.ends_with(c.ends)) << failure;
    EXPECT_EQ(snapshot_tree(install.path()), before);
  }
}

}  // namespace
}  // namespace zelt::testing
