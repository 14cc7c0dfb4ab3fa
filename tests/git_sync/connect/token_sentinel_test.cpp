// A typed token goes through connecting, the first sync, a later sync that
// the server refuses and the diagnostics archive, and stays in the keychain
// alone: no file, log line, answer or archive entry carries it.
#include <gtest/gtest.h>

#include "core/files.h"
#include "git_sync/connect/connect_fixture.h"
#include "git_sync/stored_sign_ins.h"
#include "support/secret_traces.h"

namespace zelt::git_sync {
namespace {

namespace fs = std::filesystem;
using testing::ConnectingComputer;

constexpr const char* kSentinel = "ghp_SENTINEL_4f1c9b7e";

TEST(ConnectTokenSentinelTest, TheTypedTokenIsOnlyInTheKeychain) {
  testing::TempDir served;
  testing::make_bare_repository(served / "served", "me/notes.git");
  testing::GitHttpsServer server({.root = served / "served", .token = kSentinel});
  testing::FakeGithub github;
  AppConfig config = github.config();  // the git server is a plain https server
  ConnectingComputer laptop(config, "Lab");
  laptop.node("n-1");
  const std::string remote = server.url("me/notes.git");

  std::vector<std::string> answers;
  const Answer connected = laptop.connect(ConnectingComputer::form(remote), std::string(kSentinel) + "\n");
  ASSERT_TRUE(connected.ok) << connected.value;
  ASSERT_EQ(connected.value["report"]["pushed"], true);
  answers.push_back(dump_compact(connected.value));
  EXPECT_EQ(read_stored_token(*laptop.tc, laptop.tc.data_dir, remote), kSentinel);  // kept, trimmed

  server.accept_token("ghp_another");  // the host revokes it
  const Answer refused = laptop.tc.call("git_sync_run", R"({"args":{"org_id":"org-1","mode":"sync"}})");
  ASSERT_FALSE(refused.ok);
  answers.push_back(dump_compact(refused.value));
  const Answer status = laptop.tc.call("git_sync_status_now", R"({"args":{"org_id":"org-1"}})");
  answers.push_back(dump_compact(status.value));

  const fs::path archive = laptop.tc.root->path() / "support.zip";
  const Answer exported = laptop.tc.call(
      "diagnostics_export",
      dump_compact(Json{{"args", {{"dest_path", archive.string()}, {"policy_json", R"({"share":"all"})"},
                                  {"app_version", "0.3.4"}, {"space_id", "org-1"}}}}));
  ASSERT_TRUE(exported.ok) << exported.value;
  answers.push_back(dump_compact(exported.value));

  for (const auto& text : answers) EXPECT_EQ(text.find(kSentinel), std::string::npos) << text;
  for (const auto& line : laptop.tc.log->lines())
    EXPECT_EQ(line.message.find(kSentinel), std::string::npos) << line.message;
  EXPECT_EQ(read_file_or_throw(laptop.sync_dir() / "git.json").find(kSentinel), std::string::npos);
  EXPECT_EQ(testing::all_bytes_under(laptop.tc.data_dir).find(kSentinel), std::string::npos);
  const std::string in_archive = testing::archive_text(archive);
  EXPECT_FALSE(in_archive.empty());
  EXPECT_EQ(in_archive.find(kSentinel), std::string::npos);
}

}  // namespace
}  // namespace zelt::git_sync
