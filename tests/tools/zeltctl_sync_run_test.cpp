// Syncing on request through zeltctl, in one process that has said who is
// signed in (and so runs the automatic sync loop beside the commands).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "git_sync/git_config.h"
#include "support/test_core.h"
#include "tools/zeltctl_lines.h"

namespace zelt {
namespace {

using testing_ctl::args;
using testing_ctl::ok_value;
using testing_ctl::run_lines;

// The folder transport, with a plain path as remote, makes this the kind of space that syncing
// refuses in the test below.
git_sync::GitConfig folder_config(const std::string& remote) {
  git_sync::GitConfig c;
  c.remote = remote;
  c.transport = "folder";
  c.branch = "main";
  c.author_name = "Zelt on desk";
  c.author_email = "me@example.com";
  c.connected_at = "2026-01-01T00:00:00.000Z";
  c.host_kind = "other";
  return c;
}

TEST(ZeltctlSyncRunTest, AnUnknownActionAndAFolderRemoteAreRefusedAndOnlySyncNowLogsOne) {
  testing::TempDir dir;
  const auto data = dir / "data";
  // Saved before zeltctl starts, so the process finds the space already connected through a
  // folder.
  git_sync::save_git_config(data / "sync", folder_config("/srv/zelt/notes"));
  const Json personal = {{"org_id", "org-1"}};
  // The "values" form returns each row as an array, which is why the report is read below as
  // logged[0][0]. The same query runs after git_sync_run and again after git_sync_now, to tell
  // which of them writes to the log.
  const std::string rows = "db_execute " + args(Json::array({"SELECT report_json FROM sync_log WHERE kind = 'sync'",
                                                               Json::array(), "values"}));
  const auto answers = run_lines(data, {
                                           "git_sync_set_context " + args(personal),
                                           "git_sync_run " + args({{"org_id", "org-1"}, {"mode", "Sync"}}),
                                           "git_sync_run " + args({{"org_id", "org-1"}, {"mode", "sync"}}),
                                           rows,
                                           "git_sync_now " + args(personal),
                                           rows,
                                       });
  ASSERT_EQ(answers.size(), 6u);
  const std::string rule =
      "Zelt syncs over https only: this space still syncs through a shared folder, which Zelt no longer supports. "
      "Connect it to GitLab or GitHub in the sync card.";
  // Action names are case-sensitive: "Sync" is unknown, while "sync" gets as far as the refusal of
  // the folder.
  EXPECT_EQ(answers[1], "err \"Unknown sync action: Sync\"");
  EXPECT_EQ(answers[2], "err " + Json(rule).dump());
  // Two refused git_sync_run calls have left no row.
  EXPECT_EQ(ok_value(answers[3])["rows"], Json::array());
  EXPECT_EQ(answers[4], "err " + Json(rule).dump());
  const Json logged = ok_value(answers[5])["rows"];
  ASSERT_EQ(logged.size(), 1u) << logged;
  // report_json holds JSON as text, so it is compared as a string. The sentence can be spliced in
  // as it is because it has no quote or backslash that JSON would escape.
  EXPECT_EQ(logged[0][0], R"({"mode":"sync","ok":false,"report":{"error":")" + rule + R"("}})");
}

}  // namespace
}  // namespace zelt
