// A leave made on another computer, in the real window: this computer is in
// "Etch team", synced through a bare repository that git's own backend serves
// over HTTPS on 127.0.0.1, when the person's member file there comes to say
// they left the space elsewhere. The window asks once whether to leave here
// too; "Keep it on this computer" keeps it and a later sync of the same leave
// asks nothing; a second leave asks again and "Leave here too" leaves through
// the repository. The question is saved as pictures at 1440x900 and 1000x700
// in the build folder for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "commands/identity.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "git_sync/remotes.h"
#include "git_sync/repository_fixture.h"
#include "git_sync/stored_sign_ins.h"
#include "git_sync/sync_dirs.h"
#include "shell/support/page_actions.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/user_input.h"
#include "shell/support/window_sizes.h"
#include "support/build_paths.h"
#include "support/git_command.h"
#include "support/git_https_server.h"
#include "support/hand_made_commit.h"
#include "support/memory_secret_store.h"
#include "support/test_certificates.h"
#include "sync/tree/metadata_files.h"

namespace zelt::testing {
namespace {

constexpr const char* kLeaveToken = "tok-window-leave-7a31";
constexpr const char* kEtchSpace = "6a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d";
constexpr const char* kMoJoined = "2026-01-05T08:00:00.000Z";

AppConfig trusting_the_test_authority() {
  AppConfig config;
  config.hosts.ca_file = test_certificates().ca_file;
  return config;
}

// Counts, in the page, each time the question comes up (a dialog of that name added).
constexpr const char* kCountLeaveQuestions =
    "window.__questions = 0;"
    "new MutationObserver((changes) => { for (const c of changes) for (const n of c.addedNodes)"
    "  if (n.querySelector?.('[role=dialog][aria-label=\"You left Etch team on another computer\"]')) window.__questions++; })"
    ".observe(document.body, { childList: true });"
    "return true;";
constexpr const char* kLeaveQuestion = "[role=dialog][aria-label=\"You left Etch team on another computer\"]";

class LeaveElsewhereWindowTest : public ::testing::Test {
 protected:
  TempDir served;
  std::filesystem::path bare = make_bare_repository(served.path(), "etch.git");
  GitHttpsServer server{GitHttpsServer::Options{.root = served.path(), .token = kLeaveToken}};
  std::shared_ptr<MemorySecretStore> keychain = std::make_shared<MemorySecretStore>();
  ShellFixture fx{trusting_the_test_authority(), keychain};
  std::string me;

  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  Answer call(const std::string& name, const Json& args) {
    Answer a = call_sync(fx.core(), name, Json{{"args", args}});
    EXPECT_TRUE(a.ok) << name << ": " << a.value.dump();
    return a;
  }
  Json sql(const std::string& statement, const Json& params) {
    return call("db_execute", {{"sql", statement}, {"params", params}, {"method", "all"}}).value["rows"];
  }
  // The person's member file in the repository now says they left, a moment
  // ago on another computer.
  void left_elsewhere(std::chrono::seconds ago) {
    const auto at = format_iso_millis(fx.core().clock().now() - ago);
    HandMadeCommit(bare)
        .file("members/" + me + ".json", sync::write_member_json({me, "Mo", "member", "removed", kMoJoined, at, {}, at}))
        .commit("Zelt sync from Mo's other laptop: left the space");
  }
  // The space's git.json, written when this computer joined the team, with
  // the token kept for the repository.
  void connect_to_the_team_repository() {
    const auto remote = server.url("etch.git");
    const auto c = test_git_config(remote);
    const auto dir = git_sync::team_sync_root(fx.data_dir()) / kEtchSpace;
    git_sync::save_git_config(dir, c);
    git_sync::ensure_git_library();
    const auto repo = git_sync::open_or_init_repository(dir / git_sync::kRepoFolder, "main");
    git_sync::ensure_origin_remote(repo.get(), remote);
    git_sync::write_secret_for_remote(fx.core(), remote, kLeaveToken);
  }
  // A sync of the space in the background, as the automatic sync runs one.
  void sync_in_the_background() { call("git_sync_now", {{"org_id", kEtchSpace}}); }
  Json answered() {
    return sql("SELECT answered_at IS NOT NULL FROM space_leaves_elsewhere WHERE space_id = ? AND user_id = ?",
               Json::array({kEtchSpace, me}));
  }
};

TEST_F(LeaveElsewhereWindowTest, TheWindowAsksOnceWhetherToLeaveHereTooAndLeaves) {
  fx.prepare();
  me = load_or_create_identity(fx.core(), fx.data_dir()).id;
  sql("INSERT INTO organizations (id, name, slug, kind) VALUES (?, 'Mo''s workspace', ?, 'personal')",
      Json::array({me, me}));
  sql("INSERT INTO users (id, org_id, name, email) VALUES (?, ?, 'Mo', '')", Json::array({me, me}));
  sql("INSERT INTO organizations (id, name, slug, kind) VALUES (?, 'Etch team', ?, 'team')", Json::array({kEtchSpace, kEtchSpace}));
  for (const auto& [user, name, role] : {std::tuple{me, "Mo", "member"}, std::tuple{std::string("ana-7"), "Ana Berg", "owner"}})
    sql("INSERT INTO space_members (space_id, user_id, role, display_name, status, joined_at, updated_at) "
        "VALUES (?, ?, ?, ?, 'active', ?, ?)",
        Json::array({kEtchSpace, user, role, name, kMoJoined, kMoJoined}));
  call("git_sync_set_context", {{"org_id", me}});
  connect_to_the_team_repository();
  sync_in_the_background();
  left_elsewhere(std::chrono::seconds(65));
  sync_in_the_background();

  // The window that opens next asks.
  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for_script(view, std::string("return !!document.querySelector('") + kLeaveQuestion + "');"))
      << js(view, "return document.body.textContent;");
  EXPECT_EQ(js(view, std::string("return document.querySelector('") + kLeaveQuestion +
                         "').textContent.includes(\"The team's repository says you left Etch team on another computer "
                         "(1 min ago). This computer still has you in it and keeps syncing it.\");"),
            Json(true))
      << js(view, std::string("return document.querySelector('") + kLeaveQuestion + "').textContent;");
  for (const auto& size : kCheckedSizes) {
    if (size.width < 1000) continue;
    ASSERT_TRUE(resize_main(fx, view, size));
    // The dialog stands inside the window, its buttons side by side on one line.
    Json place = js(view, std::string("const d = document.querySelector('") + kLeaveQuestion +
                              "').getBoundingClientRect();"
                              "const b = [...document.querySelectorAll('.leave-elsewhere .confirm-actions button')]"
                              ".map((e) => e.getBoundingClientRect());"
                              "return [d.left >= 0 && d.right <= innerWidth && d.top >= 0 && d.bottom <= innerHeight,"
                              " b.length, b.length === 2 && b[0].top === b[1].top];");
    EXPECT_EQ(place, Json::array({true, 2, true})) << size.name;
    EXPECT_TRUE(save_window_picture(fx, view, std::string("leave-elsewhere-") + size.name + ".png"));
  }

  // Kept here: the answer stays with the leave, and the next sync of the same leave asks nothing.
  js(view, kCountLeaveQuestions);
  ASSERT_TRUE(pointer_click(view, ".leave-elsewhere button", "Keep it on this computer"));
  ASSERT_TRUE(wait_for_script(view, std::string("return !document.querySelector('") + kLeaveQuestion + "');"));
  EXPECT_EQ(answered(), Json::array({Json::array({1})}));
  sync_in_the_background();

  // Another leave of theirs over there asks again, after the sync that brings it.
  left_elsewhere(std::chrono::seconds(5));
  sync_in_the_background();
  // The question now is about this leave, made just now: the kept one did not come up again.
  ASSERT_TRUE(wait_for_script(view, std::string("return document.querySelector('") + kLeaveQuestion +
                                        "')?.textContent.includes('on another computer (just now).') ?? false;"))
      << js(view, "return document.body.textContent;");
  EXPECT_EQ(js(view, "return window.__questions;"), Json(1));
  ASSERT_TRUE(pointer_click(view, ".leave-elsewhere button", "Leave here too"));
  ASSERT_TRUE(wait_for_script(view,
                              std::string("return !document.querySelector('") + kLeaveQuestion +
                                  "') && document.body.textContent.includes('You left Etch team.');",
                              std::chrono::seconds(120)))
      << js(view, "return document.body.textContent;");
  pump_for(std::chrono::milliseconds(600));  // the toast settles in
  EXPECT_TRUE(save_window_picture(fx, view, "leave-elsewhere-left.png"));
  EXPECT_EQ(js(view, "return window.__questions;"), Json(1));
  EXPECT_EQ(sql("SELECT status FROM space_members WHERE space_id = ? AND user_id = ?", Json::array({kEtchSpace, me})),
            Json::array({Json::array({"removed"})}));
  EXPECT_EQ(sync::parse_member_json(run_git(bare, {"show", "main:members/" + me + ".json"})).status, "removed");
}

}  // namespace
}  // namespace zelt::testing
