// Two zeltctl processes on one data directory, as a person with the window
// open and zeltctl in a terminal would have: while one syncs the space, the
// other is told that a sync is running, and syncs once the first is done. The
// tokens live in a real keychain.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "support/fake_github.h"
#include "support/git_command.h"
#include "support/git_https_server.h"
#include "support/test_certificates.h"
#include "support/test_core.h"
#include "tools/zeltctl_lines.h"
#include "tools/zeltctl_process.h"

namespace zelt {
namespace {

using testing_ctl::args;
using testing_ctl::ok_value;
using testing_ctl::ZeltctlProcess;

class ZeltctlSyncFolderLockTest : public ::testing::Test {
 protected:
  // The token the test git server takes.
  static constexpr const char* kToken = "ghp_zeltctl_folder_lock";

  ZeltctlSyncFolderLockTest()
      : bare(testing::make_bare_repository(tmp / "served", "me/notes.git")),
        server(testing::GitHttpsServer::Options{.root = tmp / "served", .token = kToken}) {}

  // One more process on the same data directory, signed in as org-1.
  std::unique_ptr<ZeltctlProcess> process() {
    auto p = std::make_unique<ZeltctlProcess>(std::vector<std::string>{
        "--data-dir", (tmp / "data").string(), "--ca-file", testing::test_certificates().ca_file.string(),
        "--github-web", github.web(""), "--github-api", github.server().origin()});
    EXPECT_EQ(p->ask("git_sync_set_context " + args({{"org_id", "org-1"}})).rfind("ok", 0), 0u);
    return p;
  }
  std::string connect() const {
    const Json a{{"org_id", "org-1"},
                 {"token", kToken},
                 {"config",
                  {{"remote", server.url("me/notes.git")},
                   {"transport", ""},
                   {"branch", ""},
                   {"username", ""},
                   {"author_name", ""},
                   {"author_email", ""},
                   {"include", {{"documents", true}, {"chats", true}, {"attachments", true}}},
                   {"connected_at", ""},
                   {"host_kind", ""}}}};
    return "git_sync_connect " + args(a);
  }
  static std::string node(const std::string& id) {
    return "db_execute " +
           args(Json::array({"INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES (?1, 'org-1', "
                             "'fact', ?1, 'text')",
                             Json::array({id}), "run"}));
  }
  static std::string run() { return "git_sync_run " + args({{"org_id", "org-1"}}); }

  testing::TempDir tmp;
  std::filesystem::path bare;
  testing::GitHttpsServer server;
  testing::FakeGithub github;
};

TEST_F(ZeltctlSyncFolderLockTest, WhileOneProcessSyncsTheSpaceAnotherIsToldASyncIsRunning) {
  if (!std::getenv("ZELT_TEST_KEYRING"))
    GTEST_SKIP() << "runs inside scripts/test.sh, which starts a keychain of its own";
  auto first = process();
  ASSERT_EQ(first->ask(node("n1")).rfind("ok", 0), 0u);
  ASSERT_EQ(ok_value(first->ask(connect()))["needs_choice"], false);
  auto second = process();

  // The first process's run waits on the server's answer to its fetch,
  // holding the sync folder.
  const auto asked_before = server.requests().size();
  server.stall_next();
  std::atomic<bool> answered = false;
  std::string first_answer;
  std::thread running([&] {
    first_answer = first->ask(run());
    answered = true;
  });
  while (server.requests().size() == asked_before && !answered)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(second->ask(run()), "err \"A sync is already running\"");

  server.release_stalled();
  running.join();
  const Json first_report = ok_value(first_answer);
  EXPECT_EQ(first_report["pushed"], true) << first_report;
  const Json second_report = ok_value(second->ask(run()));
  EXPECT_EQ(second_report["pushed"], true) << second_report;
}

}  // namespace
}  // namespace zelt
