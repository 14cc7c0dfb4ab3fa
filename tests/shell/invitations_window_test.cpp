// Joining, inviting and sharing in the real window. An invitation link that
// arrives as a "deep-link://new-url" event through the shell's event sink opens
// the space switcher on the join dialog, filled in, with its source line and
// the question before a token; an address with look-alike letters is refused.
// An owner of a team space on GitLab finds the invite section with the link in
// the members view and a hand-over message for a machine; a machine family of
// the personal space is shared into a new team space after its preview, and
// moves there. The dialogs are saved as pictures in the build folder for a
// person to look at.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>

#include "commands/identity.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "git_sync/git_config.h"
#include "git_sync/sync_dirs.h"
#include "shell/support/page_actions.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/window_sizes.h"
#include "support/build_paths.h"
#include "support/fake_gitlab.h"
#include "support/memory_secret_store.h"

namespace zelt::testing {
namespace {

// Serves as the team's id and slug in the database and as the name of its folder under the team
// sync root. The rows and the saved git settings belong to one space only while these agree.
constexpr const char* kGitlabTeamSpace = "7a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c8d";

std::string encoded(const std::string& text) {
  std::string out;
  // The bytes are read as unsigned: a negative char would be undefined behaviour in isalnum and
  // would give a negative index into kHex.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Builds a script body for js() that fires a window event in the page. Name and detail are written
// as JSON, which quotes and escapes them for the script. The script returns once the event is
// dispatched, so a caller still has to wait for what the page renders from it.
std::string open_event(const std::string& name, const Json& detail) {
  return "window.dispatchEvent(new CustomEvent(" + Json(name).dump() + ", { detail: " + detail.dump() + " })); return true;";
}

// Each test gets its own fake GitLab, secret store and shell. The helpers that return a value
// report failures with EXPECT, since gtest's ASSERT only works in functions returning void; a test
// therefore runs on after a helper fails, and the ASSERTs in the test bodies are what stop it.
class InvitationsWindowTest : public ::testing::Test {
 protected:
  FakeGitlab gitlab;
  // No test here puts a token into this store, which is why the join dialog has to ask for one.
  std::shared_ptr<MemorySecretStore> keychain = std::make_shared<MemorySecretStore>();
  // Built from the two members above, so it must stay declared after them. Members are destroyed
  // in reverse order, so the shell also goes before the fake server it was configured with.
  ShellFixture fx{gitlab.config(), keychain};

  // Runs a statement through the shell's own db_execute command. Rows come back as arrays of
  // column values, not as objects: a count of three is [[3]].
  Json sql(const std::string& statement, const Json& params = Json::array()) {
    Answer answer = call_sync(fx.core(), "db_execute",
                              Json{{"args", {{"sql", statement}, {"params", params}, {"method", "all"}}}});
    EXPECT_TRUE(answer.ok) << answer.value.dump();
    return answer.value["rows"];
  }
  // The body is run as a function's body: it needs a `return` to give a value, and it may use
  // `await`, as the clipboard check does.
  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  // Text of the first element that matches. A missing element and an empty one both give "", so
  // wait for the element first when the difference matters.
  std::string text_of(WebKitWebView* view, const std::string& selector) {
    Json v = js(view, "return document.querySelector(" + Json(selector).dump() + ")?.textContent ?? '';");
    return v.is_string() ? v.get<std::string>() : std::string();
  }
  // Lets the window run for 400 ms so that its paint can catch up with the page. Only saving the
  // picture is checked, not what it shows.
  void snapshot(WebKitWebView* view, const std::string& name) {
    pump_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/" + name));
  }
  // Waits until the space switcher is there, because the tests click it or send the page events
  // straight afterwards.
  WebKitWebView* open_window() {
    WebKitWebView* view = fx.open_main();
    EXPECT_TRUE(wait_for_script(view, "return !!document.querySelector('.space-switcher-button');"));
    return view;
  }
};

TEST_F(InvitationsWindowTest, AnInvitationLinkOpensTheJoinDialogFilledInAndALookAlikeAddressIsRefused) {
  fx.prepare();
  WebKitWebView* view = open_window();

  const std::string address = "https://gitlab.example.com/service-team/zelt-memory.git";
  // The address is encoded so that its colon and slashes stay inside the `a` value. `m` carries a
  // machine's key.
  const std::string link = "zelt://join#a=" + encoded(address) + "&m=ETCH-200&g=1";
  // The window is already up at this point, so this is a link arriving while the program runs, not
  // one that started it.
  fx.shell().receive_deep_links({link});
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.join-dialog input');"))
      << js(view, "return document.body.textContent;");
  // The field keeps the link exactly as it came; the decoded address shows up in the question
  // further down.
  EXPECT_EQ(js(view, "return document.querySelector('.join-dialog input').value;"), Json(link));
  EXPECT_EQ(text_of(view, ".space-view-head h3"), "Join a team space");
  // The server is asked about a sign-in; with none kept it needs a token, asked for only after "this is ours".
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.join-question');"))
      << js(view, "return document.querySelector('.join-dialog').textContent;");
  EXPECT_EQ(text_of(view, ".join-source"),
            "An invitation. Zelt fetches the team's memory from the address in the link, with your token for "
            "gitlab.example.com.");
  EXPECT_EQ(text_of(view, ".join-question p"),
            "Zelt needs a token for gitlab.example.com to reach the team's project at " + address +
                ". Only go on if you know gitlab.example.com is your team's GitLab: a token works like your password "
                "there.");
  // Until the question is answered there is no field to type a token into, and the form cannot be
  // sent either.
  EXPECT_EQ(js(view, "return document.querySelectorAll('.join-dialog input[type=password]').length;"), Json(0));
  EXPECT_EQ(js(view, "return document.querySelector('.join-form button[type=submit]').disabled;"), Json(true));
  snapshot(view, "join-dialog.png");

  ASSERT_EQ(js(view, click_enabled_text(".join-question button", "Yes, gitlab.example.com is ours")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.join-dialog input[type=password]');"));
  EXPECT_EQ(js(view, "return document.querySelector('.join-token label').textContent;"), Json("Token for gitlab.example.com"));
  snapshot(view, "join-token.png");

  // The "і" is Cyrillic: the host only looks like gitlab.example.com.
  js(view, type_into(element(".join-dialog input"), "https://g\xD1\x96tlab.example.com/service-team/zelt-memory.git"));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.join-warning');"));
  EXPECT_EQ(text_of(view, ".join-warning"),
            "The server's name in this address has letters that only look like plain ones, which is how a fake "
            "address passes for a real one. Ask whoever sent it for the address as their server is really called.");
  EXPECT_EQ(js(view, "return document.querySelector('.join-form button[type=submit]').disabled;"), Json(true));
  snapshot(view, "join-look-alike.png");
  // No token was typed at any step, so not even the "Yes" may lead to a request. Each recorded
  // request becomes a failure of its own that names its target; an empty list passes.
  for (const auto& request : gitlab.requests()) ADD_FAILURE() << "GitLab was asked " << request.target;
}

// This build has no GitHub sign-in: an invitation to a GitHub repository asks
// for a token for it, and nothing offers to sign in.
TEST_F(InvitationsWindowTest, AGithubInvitationAsksForATokenInABuildWithoutGithubSignIn) {
  fx.prepare();
  WebKitWebView* view = open_window();
  const std::string address = "https://github.com/service-team/zelt-memory.git";
  fx.shell().receive_deep_links({"zelt://join#a=" + encoded(address) + "&m=ETCH-200"});
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.join-question');"))
      << js(view, "return document.querySelector('.join-dialog')?.textContent ?? document.body.textContent;");
  EXPECT_EQ(text_of(view, ".join-question p"),
            "Zelt needs a token for github.com to reach the team's repository at " + address +
                ". Only go on if you know github.com is where your team keeps it: a token works like your password "
                "there.");
  ASSERT_EQ(js(view, click_enabled_text(".join-question button", "Yes, github.com is ours")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.join-dialog input[type=password]');"));
  // The label speaks of the repository here, where the GitLab dialog names the host.
  EXPECT_EQ(js(view, "return document.querySelector('.join-token label').textContent;"), Json("Token for this repository"));
  EXPECT_NE(text_of(view, ".join-dialog").find("A fine-grained personal access token of your GitHub account"),
            std::string::npos);
  EXPECT_EQ(js(view, "return document.body.textContent.includes('Sign in with GitHub');"), Json(false));
  // The trace adds the size's name to a failure inside the loop, and the same name in the file
  // name keeps the second picture from overwriting the first.
  for (const WindowSize& size : {kCheckedSizes[0], kCheckedSizes[1]}) {
    SCOPED_TRACE(size.name);
    ASSERT_TRUE(resize_main(fx, view, size));
    pump_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(save_window_picture(fx, view, std::string("join-github-token-") + size.name + ".png"));
  }
}

// The team, the owner's membership and the git settings are all in place before the window opens,
// so the page meets a space that is already connected. The test then goes through the switcher's
// menu to the members view, and afterwards opens the hand-over by event.
TEST_F(InvitationsWindowTest, AnOwnerOnGitlabFindsTheInviteSectionAndAHandOverMessage) {
  fx.prepare();
  // The membership row below needs this id: it makes the person running the window the team's
  // owner.
  const auto me = load_or_create_identity(fx.core(), fx.data_dir());
  sql("INSERT INTO organizations (id, name, slug, kind) VALUES (?, 'Etch team', ?, 'team')",
      Json::array({kGitlabTeamSpace, kGitlabTeamSpace}));
  sql("INSERT INTO space_members (space_id, user_id, role, display_name, status) VALUES (?, ?, 'owner', 'Me', 'active')",
      Json::array({kGitlabTeamSpace, me.id}));
  const std::string remote = gitlab.base() + "/service-team/zelt-etch.git";
  // Written by hand in place of connecting the space. The remote set here is the address that both
  // links below must carry.
  git_sync::GitConfig config;
  config.remote = remote;
  config.transport = "https";
  config.branch = "main";
  config.author_name = "Zelt";
  config.author_email = "zelt@sync.zelt.invalid";
  config.connected_at = "2026-03-01T09:00:00.000Z";
  config.host_kind = "gitlab";
  config.auto_sync = false;
  git_sync::save_git_config(git_sync::team_sync_root(fx.data_dir()) / kGitlabTeamSpace, config);

  WebKitWebView* view = open_window();
  js(view, "document.querySelector('.space-switcher-button').click(); return true;");
  // Two entries: the personal space and the team added above.
  ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.space-menu [role=\"menuitemradio\"]').length === 2;"));
  ASSERT_EQ(js(view, click_enabled_text(".space-menu button", "Etch team")), Json(true));
  // The button's label names the current space, so it tells when the switch is done. Opening the
  // menu again before that could still show the entries of the old space.
  ASSERT_TRUE(wait_for_script(
      view, "return document.querySelector('.space-switcher-button').getAttribute('aria-label') === 'Space: Etch team. Change space';"));
  js(view, "document.querySelector('.space-switcher-button').click(); return true;");
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.space-menu');"));
  ASSERT_EQ(js(view, click_enabled_text(".space-menu button", "Members of Etch team")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.invite-link code');"))
      << js(view, "return document.querySelector('.space-menu').textContent;");
  const std::string link = text_of(view, ".invite-link code");
  // This is the web form of the link, for a reader who may not have Zelt yet. It invites to the
  // whole space, so it has no `m`; the hand-over link further down has one between the same two
  // parts.
  EXPECT_EQ(link, "https://example.com/join#a=" + encoded(remote) + "&g=1");
  EXPECT_NE(text_of(view, ".invite-section").find("Also add them on GitLab"), std::string::npos);
  ASSERT_EQ(js(view, click_enabled_text(".invite-link button", "Copy the message")), Json(true));
  // Writing to the clipboard is asynchronous, so the button's "Copied" is awaited before the
  // clipboard is read.
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.invite-link button').textContent === 'Copied';"));
  Json copied = js(view, "return await navigator.clipboard.readText();");
  // Checked before the value is taken as a string, because get<std::string>() throws on any other
  // JSON type.
  ASSERT_TRUE(copied.is_string()) << copied.dump();
  EXPECT_EQ(copied.get<std::string>(),
            "I have added you to Etch team in Zelt, where we keep what we know about our machines.\n\n" + link +
                "\n\nOpen that on the computer you want to use it from. If you do not have Zelt yet, the page offers it.");
  snapshot(view, "invite-section.png");

  // With the menu open, the same button closes it. The test waits until it is gone before it opens
  // the hand-over.
  js(view, "document.querySelector('.space-switcher-button').click(); return true;");
  ASSERT_TRUE(wait_for_script(view, "return !document.querySelector('.space-menu');"));
  js(view, open_event("zelt:open-hand-over", {{"kind", "machine"}, {"equipmentKey", "ETCH-200"}, {"name", "Etch 200"}}));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.handoff-message');"))
      << js(view, "return document.body.textContent;");
  EXPECT_EQ(text_of(view, ".handoff-title"), "Hand Etch 200 over to a colleague");
  const std::string message = text_of(view, ".handoff-message");
  EXPECT_NE(message.find("I am handing Etch 200 over to you: its manuals, what Zelt knows about it, and its cases. "
                         "Opening the link takes you to it."),
            std::string::npos)
      << message;
  EXPECT_NE(message.find("https://example.com/join#a=" + encoded(remote) + "&m=ETCH-200&g=1"), std::string::npos) << message;
  snapshot(view, "hand-over.png");
}

TEST_F(InvitationsWindowTest, AMachineFamilyOfThePersonalSpaceIsSharedIntoANewTeamSpace) {
  // The page makes the personal space when it starts; the machines go into it.
  WebKitWebView* view = open_window();
  const auto me = load_or_create_identity(fx.core(), fx.data_dir());
  // One value is enough for each statement below, since ?1 can be repeated; it stands for the
  // space as well as the uploader, because the personal space has its person's id.
  const Json personal = Json::array({me.id});
  // One family: mill is the parent, and mill-a and mill-b name it in parent_key.
  sql("INSERT INTO equipment_registry (id, org_id, equipment_key, display_name, aliases, parent_key) VALUES "
      "('r-mill', ?1, 'mill', 'Mill', '[]', NULL), ('r-a', ?1, 'mill-a', 'Spindle', '[]', 'mill'), "
      "('r-b', ?1, 'mill-b', 'Coolant', '[]', 'mill')",
      personal);
  // One document belongs to the parent and one to mill-a; mill-b, from which the dialog is opened,
  // has none. The dialog's count of 2 is therefore reached only by counting the whole family.
  sql("INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, equipment_key, "
      "uploaded_by) VALUES ('d-mill', ?1, 'm.pdf', 'm.pdf', 'application/pdf', 'm.pdf', 1, 'mill', ?1), "
      "('d-a', ?1, 'a.pdf', 'a.pdf', 'application/pdf', 'a.pdf', 1, 'mill-a', ?1)",
      personal);
  // These rows name no machine themselves; they belong to one only through their document.
  sql("INSERT INTO kb_nodes (id, org_id, document_id, node_type, title, content) VALUES "
      "('n-1', ?1, 'd-mill', 'fact', 'One', ''), ('n-2', ?1, 'd-a', 'fact', 'Two', '')",
      personal);

  // Opened from a child, yet the title has to name the family after its parent, and the lead lists
  // the other two members, Mill and Spindle.
  js(view, open_event("zelt:open-share-machine", {{"equipmentKey", "mill-b"}, {"name", "Coolant"}}));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.handoff-lead');"))
      << js(view, "return document.body.textContent;");
  EXPECT_EQ(text_of(view, ".handoff-title"), "Share the Mill family with a team");
  EXPECT_EQ(text_of(view, ".handoff-lead"),
            "Coolant is in the Mill family, whose machines share their knowledge, so they move together: Mill and "
            "Spindle. They and their cases will belong to the team. You keep full access as a member.");
  EXPECT_NE(text_of(view, ".handoff-preview").find("Moves 2 documents, 2 pieces of knowledge and 0 cases."), std::string::npos);
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.handoff-new-space input');"));
  js(view, type_into(element(".handoff-new-space input"), "Service team Graz"));
  snapshot(view, "share-dialog.png");

  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.handoff-lead');"));
  ASSERT_EQ(js(view, click_enabled_text(".handoff-dialog button", "Share")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.handoff-result');"))
      << js(view, "return document.querySelector('.handoff-dialog').textContent;");
  EXPECT_EQ(text_of(view, ".handoff-result"),
            "The Mill family is in Service team Graz now: 2 documents, 2 pieces of knowledge and 0 cases. The team "
            "gets it at the space's next sync.");
  EXPECT_EQ(text_of(view, ".handoff-title"), "Share the Mill family with a team");
  snapshot(view, "share-result.png");

  // Reads the result from the database instead of relying on the dialog's text. Moving only the
  // machine the dialog was opened from would give 1; the parent and both children give 3. The join
  // on name and kind also shows that the new space was made as a team.
  Json moved = sql("SELECT count(*) FROM equipment_registry r JOIN organizations o ON o.id = r.org_id "
                   "WHERE o.name = 'Service team Graz' AND o.kind = 'team'");
  EXPECT_EQ(moved, Json::array({Json::array({3})}));
  ASSERT_EQ(js(view, click_enabled_text(".handoff-dialog button", "Open Service team Graz")), Json(true));
  ASSERT_TRUE(wait_for_script(
      view, "return document.querySelector('.space-switcher-button').getAttribute('aria-label') === "
            "'Space: Service team Graz. Change space';"));
  // The dialog closes in the render after the switch, which a loaded machine can show apart.
  EXPECT_TRUE(wait_for_script(view, "return !document.querySelector('.handoff-dialog');"));
}

}  // namespace
}  // namespace zelt::testing
