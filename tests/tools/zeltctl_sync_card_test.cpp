// The sync card through zeltctl, as a person trying it by hand would: the
// overview of a space never connected, tests of an address against the test
// git server, a change of branch and a disconnect.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/files.h"
#include "core/json.h"
#include "git_sync/git_config.h"
#include "git_sync/sync_markers.h"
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

constexpr const char* kAcceptedToken = "ghp_zeltctl_card";
// The payload for the commands that need nothing but the space.
const Json kSpace = {{"org_id", "org-1"}};

TEST(ZeltctlSyncCardTest, OverviewTestChangeAndDisconnect) {
  testing::TempDir tmp;
  const auto bare = testing::make_bare_repository(tmp / "served", "me/notes.git");
  testing::GitHttpsServer server(testing::GitHttpsServer::Options{.root = tmp / "served", .token = kAcceptedToken});
  testing::FakeGithub github;
  {
    // Puts a first commit into the repository from a separate clone; without it there would be no
    // main for the probe to find.
    testing::GitClone other(bare.string(), tmp / "other");
    other.commit({{"manifest.json", "{}"}});
    other.push();
  }
  const auto data = tmp / "data";
  // One process serves the whole test. The files written into its data directory further down must
  // be picked up by it without a restart.
  ZeltctlProcess ctl({"--data-dir", data.string(), "--ca-file", testing::test_certificates().ca_file.string(),
                      "--github-web", github.web(""), "--github-api", github.server().origin()});
  ASSERT_EQ(ctl.ask("git_sync_set_context " + args(kSpace)).rfind("ok", 0), 0u);

  // A space never connected.
  const Json overview = ok_value(ctl.ask("git_sync_status " + args(kSpace)));
  EXPECT_EQ(overview["config"], nullptr);
  EXPECT_EQ(overview["has_token"], false);
  // A machine id exists before any connection; only its length is checked. The list of machines is
  // still empty.
  EXPECT_EQ(overview["machine"]["id"].get<std::string>().size(), 36u);
  EXPECT_EQ(overview["machines"], Json::array());
  // Only the presence of the field is checked, not its value.
  EXPECT_TRUE(overview.contains("last"));
  EXPECT_EQ(overview["repo_bytes"], 0);
  EXPECT_EQ(overview["head"], nullptr);

  // The test of an address, for each outcome of the probe.
  const std::string remote = server.url("me/notes.git");
  // `test` is the payload as sent, without an org_id: an address can be tested without naming a
  // space.
  struct Case {
    Json test;
    bool reachable;
    bool branch_found;
    std::string message;
  };
  // The first case names no branch, and the answer speaks of main. A missing branch still counts
  // as reachable, because it can be created later; with the wrong token neither flag is set.
  const Case cases[] = {
      {{{"remote", remote}, {"token", kAcceptedToken}}, true, true, "Reachable; branch main found."},
      {{{"remote", remote}, {"branch", "draft"}, {"token", kAcceptedToken}}, true, false,
       "Reachable; the repository has no such branch yet, Zelt will create it."},
      {{{"remote", remote}, {"token", "ghp_wrong"}}, false, false, "The repository rejected the stored sign-in."},
  };
  for (const auto& c : cases) {
    // ok_value also requires that a rejected token comes back as an "ok" answer with an outcome,
    // not as an "err" line.
    const Json outcome = ok_value(ctl.ask("git_sync_test " + args(c.test)));
    EXPECT_EQ(outcome["reachable"], c.reachable) << c.test;
    EXPECT_EQ(outcome["branch_found"], c.branch_found) << c.test;
    EXPECT_EQ(outcome["message"], c.message) << c.test;
    // The server is neither of the GitHub addresses given on the command line, so the kind is
    // "other", even when the sign-in is rejected.
    EXPECT_EQ(outcome["host_kind"], "other") << c.test;
  }
  // None of the three probes may leave its folder behind in the sync directory.
  EXPECT_FALSE(std::filesystem::exists(data / "sync" / "probe"));

  // A connected space whose branch changes.
  git_sync::GitConfig config;
  // The connection is written straight to disk, so this test needs no git_sync_connect. The
  // process answered a null config for this space earlier and must now find the saved one.
  config.remote = remote;
  config.transport = "https";
  config.branch = "main";
  config.author_name = "Zelt on Lab";
  config.author_email = "lab@sync.zelt.invalid";
  config.auto_sync = false;
  config.connected_at = "2026-04-01T08:00:00.000Z";
  config.host_kind = "other";
  const auto sync_dir = data / "sync";
  git_sync::save_git_config(sync_dir, config);
  // A small substitute for a clone and four empty markers, enough to see what a change of branch
  // removes and what it keeps.
  create_dirs(sync_dir / "repo");
  write_file_atomic(sync_dir / "repo" / "manifest.json", "{}");
  for (const auto* marker : {"base-commit", "import-pending", "no-base", "waiting"})
    git_sync::write_marker(sync_dir, marker, "");
  // Starts from the complete saved config and changes the branch alone, so the removals below can
  // only be due to the branch.
  Json edited = git_sync::git_config_to_json(config);
  edited["branch"] = "dev";
  const Json updated = ok_value(ctl.ask("git_sync_update " + args({{"org_id", "org-1"}, {"config", edited}})));
  EXPECT_EQ(updated["config"]["branch"], "dev");
  // The local repository, the base commit and the pending import go, as they belong to the work on
  // main. The two markers checked after them must survive, so clearing the whole sync folder would
  // be wrong.
  EXPECT_FALSE(std::filesystem::exists(sync_dir / "repo"));
  EXPECT_FALSE(std::filesystem::exists(sync_dir / "base-commit"));
  EXPECT_FALSE(std::filesystem::exists(sync_dir / "import-pending"));
  EXPECT_TRUE(std::filesystem::exists(sync_dir / "no-base"));
  EXPECT_TRUE(std::filesystem::exists(sync_dir / "waiting"));

  // Disconnected, the space is off.
  EXPECT_EQ(ctl.ask("git_sync_disconnect " + args(kSpace)), "ok null");
  // Disconnecting deletes the stored connection. The two commands after it show that the same
  // process sees this at once: the state is "off", and the config is null with no token.
  EXPECT_FALSE(std::filesystem::exists(sync_dir / "git.json"));
  EXPECT_EQ(ok_value(ctl.ask("git_sync_status_now " + args(kSpace)))["state"], "off");
  EXPECT_EQ(ok_value(ctl.ask("git_sync_config " + args(kSpace))), (Json{{"config", nullptr}, {"has_token", false}}));
}

}  // namespace
}  // namespace zelt
