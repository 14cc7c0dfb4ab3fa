// Sync in the real window: the personal space's chip reads "Sync is off" once
// the page told the native side who is signed in, and its panel offers a
// connection; the Sync page renames this laptop; the space connects to a bare
// repository that git's own backend serves over HTTPS on 127.0.0.1 (the page
// leads with its address and a token in a build without GitHub sign-in: Test,
// then "Connect and sync"), "Sync now" syncs it again, and a
// conflict is settled from its card; a bundle is exported where the user
// chooses in the file dialog and imported again; and what the chip, the panel
// and the page say after each kind of failed or refused sync, against a server
// reached by its address whose certificate names it as an IP entry only. The
// panel and the page are saved as pictures in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "commands/identity.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "git_sync/stored_sign_ins.h"
#include "shell/support/page_actions.h"
#include "shell/support/shell_fixture.h"
#include "support/build_paths.h"
#include "support/git_command.h"
#include "support/git_https_server.h"
#include "support/memory_secret_store.h"
#include "support/test_certificates.h"
#include "sync/space/sync_states.h"

namespace zelt::testing {
namespace {

constexpr const char* kAccessToken = "tok-window-sync-51c0e2";

AppConfig config_trusting_the_test_authority() {
  AppConfig config;
  config.hosts.ca_file = test_certificates().ca_file;
  return config;
}

// The field whose label's text is `label` inside a region of the page, as a script expression.
std::string field_in(const std::string& region, const std::string& label) {
  return "(() => {"
         "const scope = document.querySelector('section[aria-label=" + Json(region).dump() + "]');"
         "const label = [...scope.querySelectorAll('label')].find((l) => l.textContent.trim() === " + Json(label).dump() + ");"
         "return document.getElementById(label.htmlFor);"
         "})()";
}

// Answers the file dialog the page opened as a person does: for a save, the
// folder and the name typed; for an open, the file selected once its folder
// has been read. False when no dialog showed.
bool choose_in_file_dialog(const std::filesystem::path& path) {
  GtkFileChooserDialog* dialog = nullptr;
  const bool shown = pump_until([&] {
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
      if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) dialog = GTK_FILE_CHOOSER_DIALOG(w->data);
    g_list_free(windows);
    return dialog != nullptr;
  });
  if (!shown) return false;
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
    gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
  } else {
    gtk_file_chooser_set_filename(chooser, path.c_str());
  }
  // The folder is read in the background: the chooser names the file only once it has it.
  const bool selected = pump_until([&] {
    char* chosen = gtk_file_chooser_get_filename(chooser);
    const bool same = chosen && path == chosen;
    g_free(chosen);
    return same;
  });
  if (!selected) return false;
  // The dialog's own button: the chooser checks the name before it answers, as it does for a
  // click, and lets a click go by while it is still busy with the folder; a person clicks again.
  GtkWidget* accept = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  if (!accept) return false;
  for (int click = 0; click < 5; ++click) {
    gtk_button_clicked(GTK_BUTTON(accept));
    if (pump_until([&] { return !gtk_widget_get_visible(GTK_WIDGET(dialog)); }, std::chrono::seconds(3))) return true;
  }
  return false;
}

class SyncWindowTest : public ::testing::Test {
 protected:
  TempDir served;
  std::filesystem::path bare = make_bare_repository(served.path(), "zelt-sync.git");
  GitHttpsServer server{GitHttpsServer::Options{.root = served.path(), .token = kAccessToken}};
  std::shared_ptr<MemorySecretStore> keychain = std::make_shared<MemorySecretStore>();
  ShellFixture fx{config_trusting_the_test_authority(), keychain};

  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  std::string text_of(WebKitWebView* view, const std::string& selector) {
    Json v = js(view, "return document.querySelector(" + Json(selector).dump() + ")?.textContent ?? '';");
    return v.is_string() ? v.get<std::string>() : std::string();
  }
  void snapshot(WebKitWebView* view, const std::string& name) {
    pump_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/" + name));
  }
  std::string machine_name() {
    Answer a = call_sync(fx.core(), "sync_machine", Json::object());
    EXPECT_TRUE(a.ok) << a.value.dump();
    return a.value.value("name", std::string());
  }
};

TEST_F(SyncWindowTest, ThePersonalSpaceConnectsToAnotherHostRenamesTheLaptopAndSyncsNow) {
  WebKitWebView* view = fx.open_main();
  const std::string me = load_or_create_identity(fx.core(), fx.data_dir()).id;
  // The page told the native side who is signed in, which starts the automatic sync.
  ASSERT_TRUE(pump_until([&] { return sync::get_context_org(fx.core()) == me; }));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.sync-chip')?.textContent === 'Sync is off';"))
      << text_of(view, ".footer");
  EXPECT_EQ(js(view, "return document.querySelector('.sync-chip').title;"), Json("Sync of this space"));

  // The panel of a space without a repository.
  js(view, "document.querySelector('.sync-chip').click(); return true;");
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.sync-panel')?.textContent.includes('Keep Zelt the same on all your laptops') ?? false;"))
      << text_of(view, ".sync-panel");
  // This build has no GitHub sign-in: the panel sends the personal space to the Sync page.
  EXPECT_EQ(text_of(view, ".sync-panel").find("Continue with GitHub"), std::string::npos) << text_of(view, ".sync-panel");
  EXPECT_NE(text_of(view, ".sync-panel").find("Connect a repository in Settings"), std::string::npos);
  snapshot(view, "sync-panel-not-connected.png");

  // The Sync page, through the panel's "Settings": the laptop gets a new name.
  ASSERT_EQ(js(view, click_enabled_button("Settings", element(".sync-panel-head"))), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('section[aria-label=\"This laptop\"] button');"));
  ASSERT_EQ(js(view, click_enabled_button("Rename", element("section[aria-label=\"This laptop\"]"))), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('section[aria-label=\"This laptop\"] input');"));
  js(view, type_into(field_in("This laptop", "Laptop name"), "Cleanroom laptop"));
  ASSERT_EQ(js(view, click_enabled_button("Save", element("section[aria-label=\"This laptop\"]"))), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('section[aria-label=\"This laptop\"]').textContent.includes('Cleanroom laptop');"));
  EXPECT_EQ(machine_name(), "Cleanroom laptop");

  // The page leads with the repository's address and a token: Test, then Connect and sync.
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('section[aria-label=\"Connect a repository\"]');"));
  const std::string remote = server.url("zelt-sync.git");
  js(view, type_into(field_in("Connect a repository", "Repository URL"), remote));
  js(view, type_into(field_in("Connect a repository", "User name"), "git"));
  js(view, type_into(field_in("Connect a repository", "Access token"), kAccessToken));
  js(view, "document.querySelector('section[aria-label=\"Connect a repository\"]').scrollIntoView({ block: 'start' }); return true;");
  snapshot(view, "sync-settings-connect-repository.png");
  ASSERT_EQ(js(view, click_enabled_button("Test", element("section[aria-label=\"Connect a repository\"]"))), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('section[aria-label=\"Connect a repository\"] .sync-test');", std::chrono::seconds(60)))
      << text_of(view, "section[aria-label=\"Connect a repository\"]");
  EXPECT_EQ(js(view, "return document.querySelector('.sync-test').classList.contains('failed');"), Json(false))
      << text_of(view, ".sync-test");
  ASSERT_EQ(js(view, click_enabled_button("Connect and sync", element("section[aria-label=\"Connect a repository\"]"))), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('section[aria-label=\"What travels\"]');", std::chrono::seconds(90)))
      << text_of(view, ".sync-page");
  // The connection itself is kept under Advanced.
  ASSERT_EQ(js(view, click_enabled_button("Show", element("section[aria-label=\"Advanced\"]"))), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('section[aria-label=\"Repository\"] code');"));
  EXPECT_EQ(js(view, "return document.querySelector('section[aria-label=\"Repository\"] code')?.textContent;"),
            Json(remote.substr(std::string("https://").size(), remote.size() - std::string("https://").size() - 4)));
  // The token went to the keychain only, never into the page's fields.
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('input')].some((i) => i.value.includes(" + Json(kAccessToken).dump() + "));"),
            Json(false));
  EXPECT_GE(std::stoi(run_git(bare, {"rev-list", "--count", "main"})), 1);
  js(view, "document.querySelector('section[aria-label=\"Start over\"]').scrollIntoView({ block: 'start' }); return true;");
  snapshot(view, "sync-settings-advanced.png");
  js(view, "document.querySelector('.settings-page').scrollTop = 0; return true;");
  snapshot(view, "sync-settings.png");

  // A record changed here and on another laptop waits to be settled.
  Answer seeded = call_sync(
      fx.core(), "db_execute",
      Json{{"args",
            {{"sql",
              "INSERT INTO sync_conflicts (id, table_name, record_id, kept, local_json, remote_json, remote_machine, space_id) "
              "VALUES ('conflict-1', 'investigations', 'case-1', 'local', ?, ?, 'm-field', ?)"},
             {"params", Json::array({R"({"id":"case-1","title":"Chamber leak after PM","updated_at":"2026-03-10T09:30:00.000Z"})",
                                     R"({"id":"case-1","title":"Chamber leak","updated_at":"2026-03-10T09:00:00.000Z"})", me})},
             {"method", "run"}}}});
  ASSERT_TRUE(seeded.ok) << seeded.value.dump();

  // Back in the frame: the panel syncs now.
  ASSERT_EQ(js(view, click_enabled_button("Done", element(".settings-footer"))), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !document.querySelector('.settings-window');"));
  js(view, "if (!document.querySelector('.sync-panel')) document.querySelector('.sync-chip').click(); return true;");
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.sync-panel .sync-state button');"));
  const int requests_before = static_cast<int>(server.requests().size());
  ASSERT_EQ(js(view, click_enabled_button("Sync now", element(".sync-panel"))), Json(true));
  ASSERT_TRUE(wait_for_script(view,
                       "return document.querySelector('.sync-panel .sync-state button')?.textContent === 'Sync now' &&"
                       " document.querySelectorAll('.sync-panel .sync-run').length >= 2;",
                       std::chrono::seconds(60)))
      << text_of(view, ".sync-panel");
  EXPECT_GT(static_cast<int>(server.requests().size()), requests_before);
  // The conflict is the one thing to decide, in amber.
  EXPECT_EQ(text_of(view, ".sync-chip"), "1 to decide");
  EXPECT_EQ(js(view, "return document.querySelector('.sync-chip').classList.contains('warn');"), Json(true));
  EXPECT_NE(text_of(view, ".sync-panel").find("Cleanroom laptop"), std::string::npos) << text_of(view, ".sync-panel");
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.sync-panel')?.textContent.includes('Two versions of \"Chamber leak after PM\"') ?? false;"))
      << text_of(view, ".sync-panel");
  EXPECT_NE(text_of(view, ".sync-panel").find("Cases, changed on this laptop and on your other laptop. Zelt kept this laptop’s version"),
            std::string::npos)
      << text_of(view, ".sync-panel");
  snapshot(view, "sync-panel.png");

  // "Fine" settles the conflict with the version kept.
  ASSERT_EQ(js(view, click_enabled_button("Fine", element(".sync-panel .sync-card"))), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !document.querySelector('.sync-panel .sync-card');")) << text_of(view, ".sync-panel");
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.sync-chip').textContent.startsWith('Up to date');"))
      << text_of(view, ".sync-chip");
  Answer resolved = call_sync(fx.core(), "db_execute",
                              Json{{"args",
                                    {{"sql", "SELECT resolved_at IS NOT NULL FROM sync_conflicts WHERE id = 'conflict-1'"},
                                     {"params", Json::array()},
                                     {"method", "all"}}}});
  ASSERT_TRUE(resolved.ok) << resolved.value.dump();
  EXPECT_EQ(resolved.value["rows"], Json::array({Json::array({1})}));
}

// Each sync's story in the window: a connect with a wrong token fails its
// first sync and the chip and the page say so; a new token and "Sync now"
// put it right; an author left blank says what it becomes and shows it once
// saved; a "Sync now" refused for want of a token, and one the server fails,
// each show their sentence, once.
TEST_F(SyncWindowTest, TheChipThePanelAndThePageTellWhatBecameOfEachSync) {
  const auto& ip_only = ip_only_certificate();
  GitHttpsServer by_address{GitHttpsServer::Options{
      .root = served.path(), .token = kAccessToken, .cert_file = ip_only.cert_file, .key_file = ip_only.key_file}};
  const std::string remote = by_address.url("zelt-sync.git");
  WebKitWebView* view = fx.open_main();
  const std::string me = load_or_create_identity(fx.core(), fx.data_dir()).id;
  ASSERT_TRUE(pump_until([&] { return sync::get_context_org(fx.core()) == me; }));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.sync-chip')?.textContent === 'Sync is off';"))
      << text_of(view, ".footer");

  // Connect with a token the server does not take.
  js(view, "document.querySelector('.sync-chip').click(); return true;");
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.sync-panel-head');"));
  ASSERT_EQ(js(view, click_enabled_button("Settings", element(".sync-panel-head"))), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('section[aria-label=\"Connect a repository\"]');"));
  js(view, type_into(field_in("Connect a repository", "Repository URL"), remote));
  js(view, type_into(field_in("Connect a repository", "User name"), "git"));
  js(view, type_into(field_in("Connect a repository", "Access token"), "tok-not-this-one"));
  ASSERT_EQ(js(view, click_enabled_button("Connect and sync", element("section[aria-label=\"Connect a repository\"]"))), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.sync-chip')?.textContent === 'Needs your sign-in';",
                              std::chrono::seconds(90)))
      << text_of(view, ".sync-chip") << " / " << text_of(view, ".sync-page");
  // The connection is kept under Advanced.
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('section[aria-label=\"Advanced\"]');"));
  ASSERT_EQ(js(view, click_enabled_button("Show", element("section[aria-label=\"Advanced\"]"))), Json(true));
  // The page shows the space connected, its state and why.
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('section[aria-label=\"Repository\"]');"))
      << text_of(view, ".sync-page");
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.sync-status-section')?.textContent"
                                    ".includes('The repository rejected the stored sign-in.') ?? false;"))
      << text_of(view, ".sync-status-section");
  EXPECT_NE(text_of(view, ".sync-status-section").find("Needs your sign-in"), std::string::npos);
  js(view, "document.querySelector('.settings-page').scrollTop = 0; return true;");
  snapshot(view, "sync-settings-first-sync-failed.png");

  // The right token in the connection editor, then "Sync now" in the panel.
  js(view, type_into(field_in("Repository", "Replace the token"), kAccessToken));
  ASSERT_EQ(js(view, click_enabled_button("Save", element("section[aria-label=\"Repository\"]"))), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('section[aria-label=\"Repository\"]')?.textContent.includes('Saved.') ?? false;"))
      << text_of(view, "section[aria-label=\"Repository\"]");

  // An author left blank: the fields say what it becomes, and show it once saved.
  js(view, type_into(field_in("Repository", "Author name"), " "));
  js(view, type_into(field_in("Repository", "Author email"), ""));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('section[aria-label=\"Repository\"]')?.textContent"
                                    ".includes('Left empty, commits are signed “Zelt on " + machine_name() + "”.') ?? false;"))
      << text_of(view, "section[aria-label=\"Repository\"]");
  EXPECT_NE(text_of(view, "section[aria-label=\"Repository\"]").find("Left empty, commits carry this laptop’s own sync address."),
            std::string::npos);
  js(view, "document.querySelector('section[aria-label=\"Repository\"]').scrollIntoView({ block: 'start' }); return true;");
  snapshot(view, "sync-settings-blank-author.png");
  ASSERT_EQ(js(view, click_enabled_button("Save", element("section[aria-label=\"Repository\"]"))), Json(true));
  const std::string filled_name = "Zelt on " + machine_name();
  ASSERT_TRUE(wait_for_script(view, "return " + field_in("Repository", "Author name") + ".value === " + Json(filled_name).dump() + ";"))
      << text_of(view, "section[aria-label=\"Repository\"]");
  Json email = js(view, "return " + field_in("Repository", "Author email") + ".value;");
  EXPECT_TRUE(email.get<std::string>().ends_with("@" + fx.core().config().hosts.author_mail_domain)) << email;
  snapshot(view, "sync-settings-author-filled.png");

  ASSERT_EQ(js(view, click_enabled_button("Done", element(".settings-footer"))), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !document.querySelector('.settings-window');"));
  js(view, "if (!document.querySelector('.sync-panel')) document.querySelector('.sync-chip').click(); return true;");
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.sync-panel .sync-state button');"));
  ASSERT_EQ(js(view, click_enabled_button("Sync now", element(".sync-panel"))), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.sync-chip').textContent.startsWith('Up to date');",
                              std::chrono::seconds(90)))
      << text_of(view, ".sync-chip") << " / " << text_of(view, ".sync-panel");
  EXPECT_EQ(run_git(bare, {"log", "-1", "--format=%an", "main"}), filled_name + "\n");

  // No token stored any more: "Sync now" is refused, and the chip and the panel say why.
  git_sync::forget_stored_token(fx.core(), remote);
  ASSERT_TRUE(wait_for_script(view, "return !document.querySelector('.sync-panel .sync-state button')?.disabled;"));
  ASSERT_EQ(js(view, click_enabled_button("Sync now", element(".sync-panel"))), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.sync-chip')?.textContent === 'Needs your sign-in';",
                              std::chrono::seconds(30)))
      << text_of(view, ".sync-chip");
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.sync-panel')?.textContent"
                                    ".includes('Needs your sign-in: no token is stored for the repository') ?? false;"))
      << text_of(view, ".sync-panel");
  snapshot(view, "sync-panel-no-token.png");

  // The token back, and a server that fails: offline, its sentence said once.
  git_sync::write_secret_for_remote(fx.core(), remote, kAccessToken);
  by_address.answer_status(500);
  ASSERT_EQ(js(view, click_enabled_button("Sync now", element(".sync-panel"))), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.sync-chip')?.textContent.startsWith('Offline, ') ?? false;",
                              std::chrono::seconds(60)))
      << text_of(view, ".sync-chip") << " / " << text_of(view, ".sync-panel");
  const std::string panel = text_of(view, ".sync-panel");
  const auto first = panel.find("Could not reach the repository");
  ASSERT_NE(first, std::string::npos) << panel;
  EXPECT_EQ(panel.find("Could not reach the repository", first + 1), std::string::npos) << panel;
  snapshot(view, "sync-panel-offline.png");
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  gtk_window_resize(GTK_WINDOW(top), 1000, 700);
  pump_for(std::chrono::milliseconds(600));
  snapshot(view, "sync-panel-offline-1000.png");
}

// A repository that takes fetches but refuses every push: the run keeps its
// commit, and the chip, the panel and its recent runs say that the changes
// wait to be sent and why, until a push gets through.
TEST_F(SyncWindowTest, AChangeTheRepositoryRefusesReadsNotSentYetUntilAPushGetsThrough) {
  WebKitWebView* view = fx.open_main();
  const std::string me = load_or_create_identity(fx.core(), fx.data_dir()).id;
  ASSERT_TRUE(pump_until([&] { return sync::get_context_org(fx.core()) == me; }));
  const Json form{{"remote", server.url("zelt-sync.git")}, {"transport", ""}, {"branch", ""}, {"username", "git"},
                  {"author_name", ""}, {"author_email", ""},
                  {"include", {{"documents", true}, {"chats", true}, {"attachments", true}}},
                  {"connected_at", ""}, {"host_kind", ""}};
  const Answer connected =
      call_sync(fx.core(), "git_sync_connect", Json{{"args", {{"org_id", me}, {"config", form}, {"token", kAccessToken}}}});
  ASSERT_TRUE(connected.ok) << connected.value.dump();
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.sync-chip')?.textContent.startsWith('Up to date') ?? false;",
                              std::chrono::seconds(60)))
      << text_of(view, ".sync-chip");
  const std::string connected_tip = run_git(bare, {"rev-parse", "main"});

  const std::filesystem::path hook = bare / "hooks" / "pre-receive";
  std::filesystem::create_directories(hook.parent_path());
  std::ofstream(hook) << "#!/bin/sh\necho 'pushes are closed for maintenance' >&2\nexit 1\n";
  std::filesystem::permissions(hook, std::filesystem::perms::owner_all);
  const Answer added = call_sync(
      fx.core(), "db_execute",
      Json{{"args",
            {{"sql", "INSERT INTO kb_nodes (id, org_id, node_type, title, content, created_at, updated_at) "
                     "VALUES ('n-unsent', ?, 'fact', 'Kept here', 'Written while the repository refused pushes', "
                     "'2026-03-01T10:00:00.000Z', '2026-03-01T10:00:00.000Z')"},
             {"params", Json::array({me})},
             {"method", "run"}}}});
  ASSERT_TRUE(added.ok) << added.value.dump();

  js(view, "if (!document.querySelector('.sync-panel')) document.querySelector('.sync-chip').click(); return true;");
  ASSERT_TRUE(wait_for_script(view, "return !document.querySelector('.sync-panel .sync-state button')?.disabled;"));
  ASSERT_EQ(js(view, click_enabled_button("Sync now", element(".sync-panel"))), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.sync-chip')?.textContent === 'Not sent yet';",
                              std::chrono::seconds(90)))
      << text_of(view, ".sync-chip") << " / " << text_of(view, ".sync-panel");
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.sync-panel')?.textContent"
                                    ".includes('Your latest changes are saved on this computer but have not reached the "
                                    "repository yet; Zelt sends them with the next sync.') ?? false;"))
      << text_of(view, ".sync-panel");
  ASSERT_TRUE(wait_for_script(view, "return [...document.querySelectorAll('.sync-panel .sync-run-text')]"
                                    ".some((r) => r.textContent.startsWith('not sent'));"))
      << text_of(view, ".sync-panel");
  snapshot(view, "sync-panel-not-sent.png");
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  gtk_window_resize(GTK_WINDOW(top), 1000, 700);
  pump_for(std::chrono::milliseconds(600));
  snapshot(view, "sync-panel-not-sent-1000.png");
  EXPECT_EQ(run_git(bare, {"rev-parse", "main"}), connected_tip);

  std::filesystem::remove(hook);
  ASSERT_EQ(js(view, click_enabled_button("Sync now", element(".sync-panel"))), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.sync-chip')?.textContent.startsWith('Up to date') ?? false;",
                              std::chrono::seconds(90)))
      << text_of(view, ".sync-chip") << " / " << text_of(view, ".sync-panel");
  EXPECT_EQ(text_of(view, ".sync-panel").find("have not reached the repository yet"), std::string::npos)
      << text_of(view, ".sync-panel");
  EXPECT_NE(run_git(bare, {"rev-parse", "main"}), connected_tip);
  EXPECT_NE(run_git(bare, {"grep", "-l", "Written while the repository refused pushes", "main"}), "");
}

TEST_F(SyncWindowTest, ABundleIsExportedWhereTheUserChoosesAndImportedAgain) {
  // The page makes the personal space when it starts; two cases go into it.
  WebKitWebView* view = fx.open_main();
  const std::string me = load_or_create_identity(fx.core(), fx.data_dir()).id;
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.sync-chip')?.textContent === 'Sync is off';"))
      << text_of(view, ".footer");
  Answer seeded = call_sync(fx.core(), "db_execute",
                            Json{{"args",
                                  {{"sql", "INSERT INTO investigations (id, org_id, title, created_by) VALUES "
                                           "('case-b1', ?1, 'Chamber leak after PM', ?1), ('case-b2', ?1, 'Stage overrun', ?1)"},
                                   {"params", Json::array({me})},
                                   {"method", "run"}}}});
  ASSERT_TRUE(seeded.ok) << seeded.value.dump();
  js(view, "document.querySelector('.sync-chip').click(); return true;");
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.sync-panel-head');"));
  ASSERT_EQ(js(view, click_enabled_button("Settings", element(".sync-panel-head"))), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('section[aria-label=\"Advanced\"]');"));
  ASSERT_EQ(js(view, click_enabled_button("Show", element("section[aria-label=\"Advanced\"]"))), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('section[aria-label=\"Bundle\"]');"));

  TempDir out;
  const std::filesystem::path bundle = out.path() / "field-laptop.zip";
  ASSERT_EQ(js(view, click_enabled_button("Export bundle", element("section[aria-label=\"Bundle\"]"))), Json(true));
  ASSERT_TRUE(choose_in_file_dialog(bundle));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('section[aria-label=\"Bundle\"] .sync-outcome');",
                              std::chrono::seconds(60)))
      << text_of(view, "section[aria-label=\"Bundle\"]");
  const std::string written = text_of(view, "section[aria-label=\"Bundle\"] .sync-outcome");
  EXPECT_EQ(written.rfind("Bundle written" + bundle.string(), 0), 0u) << written;
  EXPECT_NE(written.find("Records"), std::string::npos) << written;
  EXPECT_NE(written.find("Size"), std::string::npos) << written;
  EXPECT_TRUE(std::filesystem::is_regular_file(bundle));
  js(view, "document.querySelector('section[aria-label=\"Bundle\"]').scrollIntoView({ block: 'start' }); return true;");
  snapshot(view, "sync-bundle-exported.png");

  ASSERT_EQ(js(view, click_enabled_button("Import bundle", element("section[aria-label=\"Bundle\"]"))), Json(true));
  ASSERT_TRUE(choose_in_file_dialog(bundle));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('section[aria-label=\"Bundle\"] .sync-outcome .settings-value')"
                                    "?.textContent.startsWith('Imported from ') ?? false;",
                              std::chrono::seconds(60)))
      << text_of(view, "section[aria-label=\"Bundle\"]");
  const std::string imported = text_of(view, "section[aria-label=\"Bundle\"] .sync-outcome");
  EXPECT_EQ(imported.rfind("Imported from " + machine_name() + " (exported ", 0), 0u) << imported;
  EXPECT_NE(imported.find("Records added"), std::string::npos) << imported;
  EXPECT_NE(imported.find("Already up to date"), std::string::npos) << imported;
  // The Recent list names both.
  ASSERT_TRUE(wait_for_script(view, "const recent = document.querySelector('section[aria-label=\"Recent\"]')?.textContent ?? '';"
                                    "return recent.includes('bundle exported: ') && recent.includes('bundle imported from ');"))
      << text_of(view, "section[aria-label=\"Recent\"]");
  snapshot(view, "sync-bundle-imported.png");
}

}  // namespace
}  // namespace zelt::testing
