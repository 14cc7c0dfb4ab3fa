// The space switcher in the real window: with the personal space and a team
// space in the database, its menu lists both; a new team space made from the
// menu is written through the real bridge and entered at once, and its
// members view shows who is in it, the owner's remove dialog and the rule
// that keeps the only owner in. The menu, the new space's form, the members,
// the remove dialog and the recently deleted records are saved as pictures in
// the build folder for a person to look at.
#include <gtest/gtest.h>

#include "commands/identity.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "shell/support/page_actions.h"
#include "shell/support/shell_fixture.h"
#include "support/build_paths.h"

namespace zelt::testing {
namespace {

constexpr const char* kEtchTeamSpace = "6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b";

class SpacesWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;

  Json sql(const std::string& statement, const Json& params) {
    Answer answer = call_sync(fx.core(), "db_execute",
                              Json{{"args", {{"sql", statement}, {"params", params}, {"method", "all"}}}});
    EXPECT_TRUE(answer.ok) << answer.value.dump();
    return answer.value["rows"];
  }
  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  void snapshot(WebKitWebView* view, const std::string& name) {
    pump_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/" + name));
  }
};

constexpr const char* kMenuEntries =
    "return [...document.querySelectorAll('.space-menu [role=\"menuitemradio\"]')]"
    ".map((e) => [e.textContent, e.getAttribute('aria-checked')]);";

TEST_F(SpacesWindowTest, TheSwitcherMakesATeamSpaceEntersItAndShowsItsMembers) {
  fx.prepare();
  const auto me = load_or_create_identity(fx.core(), fx.data_dir());
  sql("INSERT INTO organizations (id, name, slug, kind) VALUES (?, 'Etch team', ?, 'team')", Json::array({kEtchTeamSpace, kEtchTeamSpace}));
  sql("INSERT INTO space_members (space_id, user_id, role, display_name, status) VALUES (?, ?, 'member', 'Me', 'active')",
      Json::array({kEtchTeamSpace, me.id}));

  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.space-switcher-button');"));
  EXPECT_EQ(js(view, "return document.querySelector('.space-switcher-button').getAttribute('aria-label');"),
            Json("Space: Personal. Change space"));

  js(view, "document.querySelector('.space-switcher-button').click(); return true;");
  ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.space-menu [role=\"menuitemradio\"]').length === 2;"));
  EXPECT_EQ(js(view, kMenuEntries), Json::array({Json::array({"Personal", "true"}), Json::array({"Etch team", "false"})}));
  // The menu sits under the button, wider than the sidebar, inside the window.
  Json place = js(view,
                  "const menu = document.querySelector('.space-menu').getBoundingClientRect();"
                  "const button = document.querySelector('.space-switcher-button').getBoundingClientRect();"
                  "return [menu.top >= button.bottom, menu.width >= 340, menu.right <= innerWidth];");
  EXPECT_EQ(place, Json::array({true, true, true}));
  snapshot(view, "spaces-menu.png");

  ASSERT_EQ(js(view, click_text(".space-menu button", "New team space")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('#space-name-field');"));
  js(view, type_into(element("#space-name-field"), "  Litho   bay "));
  snapshot(view, "spaces-new.png");
  ASSERT_EQ(js(view, click_text(".space-menu button", "Create")), Json(true));
  ASSERT_TRUE(wait_for_script(
      view, "return document.querySelector('.space-switcher-button').getAttribute('aria-label') === 'Space: Litho bay. Change space';"))
      << js(view, "return document.body.textContent;");

  Json made = sql("SELECT o.id, o.kind, m.role, m.status FROM organizations o JOIN space_members m ON m.space_id = o.id "
                  "WHERE o.name = 'Litho bay' AND m.user_id = ?",
                  Json::array({me.id}));
  ASSERT_EQ(made.size(), 1u) << made.dump();
  EXPECT_EQ(made[0][1], Json("team"));
  EXPECT_EQ(made[0][2], Json("owner"));
  EXPECT_EQ(made[0][3], Json("active"));
  const std::string litho = made[0][0].get<std::string>();
  EXPECT_EQ(js(view, "return localStorage.getItem('zelt-space:' + " + Json(me.id).dump() + ");"), Json(litho));

  // A colleague joins the new space on another computer; their row came with a sync. So did a
  // second member who goes by the same name: the ids tell them apart.
  sql("INSERT INTO space_members (space_id, user_id, role, display_name, status, github_login) "
      "VALUES (?, 'colleague-1', 'member', 'Ana Berg', 'active', 'ana-berg')",
      Json::array({litho}));
  sql("INSERT INTO space_members (space_id, user_id, role, display_name, status) "
      "VALUES (?, 'Colleague-1', 'member', 'Ana Berg', 'active')",
      Json::array({litho}));
  js(view, "document.querySelector('.space-switcher-button').click(); return true;");
  ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.space-menu [role=\"menuitemradio\"]').length === 3;"));
  EXPECT_EQ(js(view, kMenuEntries), Json::array({Json::array({"Personal", "false"}), Json::array({"Etch team", "false"}),
                                                 Json::array({"Litho bay", "true"})}));
  ASSERT_EQ(js(view, click_text(".space-menu button", "Members of Litho bay")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.space-menu .member-row').length === 3;"))
      << js(view, "return document.querySelector('.space-menu').textContent;");
  Json rows = js(view,
                 "return [...document.querySelectorAll('.space-menu .member-row')].map((r) => ["
                 "  r.querySelector('.member-name').textContent, r.querySelector('.member-role').textContent,"
                 "  r.querySelector('.member-id')?.textContent ?? '',"
                 "  [...r.querySelectorAll('.member-actions button')].map((b) => b.textContent).join(',')]);");
  // The user's own row in a new space carries the name the window knows them by: the login.
  const std::string my_name = me.login.empty() ? "You" : me.login;
  EXPECT_EQ(rows, Json::array({Json::array({my_name + " (you)", "Owner", "id " + me.id, "Leave"}),
                               Json::array({"Ana Berg", "Member", "id Colleague-1", "Make owner,Remove"}),
                               Json::array({"Ana Berg", "Member", "id colleague-1", "Make owner,Remove"})}));
  EXPECT_EQ(js(view, "return document.querySelector('.space-view-head h3').textContent;"), Json("Members of Litho bay"));
  snapshot(view, "spaces-window.png");

  // Removing the colleague asks first; this computer did not invite their GitHub account, so the box starts unticked.
  ASSERT_EQ(js(view, "const row = [...document.querySelectorAll('.space-menu .member-row')]"
                     "  .find((r) => r.querySelector('.member-login')?.textContent === 'ana-berg');"
                     "row.querySelector('.member-actions button.danger-text').click(); return true;"),
            Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.space-dialog');"));
  EXPECT_EQ(js(view, "return document.querySelector('.space-dialog input[type=checkbox]').checked;"), Json(false));
  EXPECT_EQ(js(view, "return document.querySelector('.space-dialog .remove-access').textContent;"),
            Json("Also take back access to the team's repository on GitHub for the account ana-berg. This computer did not "
                 "invite that account: check it is theirs, since a member writes their own file."));
  snapshot(view, "spaces-remove.png");
  ASSERT_EQ(js(view, click_text(".space-dialog button", "Cancel")), Json(true));

  // The only owner cannot leave.
  ASSERT_EQ(js(view, click_text(".space-menu button", "Leave")), Json(true));
  EXPECT_EQ(js(view, "return document.querySelector('.leave-panel p').textContent;"),
            Json("You are the only owner of Litho bay. Make someone else an owner first, then leave."));
  ASSERT_EQ(js(view, click_text(".space-menu button", "Back")), Json(true));

  js(view, "document.querySelector('.space-back').click(); return true;");
  ASSERT_EQ(js(view, click_text(".space-menu button", "Recently deleted in Litho bay")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.recently-deleted')?.textContent.includes('Nothing deleted in the last 60 days.');"))
      << js(view, "return document.querySelector('.space-menu').textContent;");
  snapshot(view, "spaces-deleted.png");
}

}  // namespace
}  // namespace zelt::testing
