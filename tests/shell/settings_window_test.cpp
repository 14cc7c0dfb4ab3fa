// The settings window in the real window: "Settings" in the title bar opens
// it, the AI page connects to a fake model server on 127.0.0.1 through the
// real native commands, and the check's verdict shows in its colour; the
// Workflow page makes, saves and uses the field service example. The pages
// are saved as pictures in the build folder for a person to look at.
#include <gtest/gtest.h>

#include "ai/embedding_engine.h"
#include "commands/identity.h"
#include "core/embedder.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "shell/support/page_actions.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/user_input.h"
#include "shell/support/window_sizes.h"
#include "support/build_paths.h"
#include "support/fake_model_server.h"

namespace zelt::testing {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so the shell and the model server are
// never shared between them. Members are destroyed in reverse order, which means the server goes
// away before the shell does.
class SettingsWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
  FakeModelServer model_server;

  // The condition is the body of a script, so it has to contain its own return. Callers wrap the
  // result in ASSERT_TRUE, which ends the test before later scripts reach for elements that never
  // appeared.
  bool wait_for(WebKitWebView* view, const std::string& condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return wait_for_script(view, condition, limit);
  }
  // A script that fails is recorded with EXPECT because ASSERT macros return without a value and
  // so cannot be used in a function that returns Json. The test goes on with whatever value came
  // back, so steps that later ones depend on are asserted by the caller.
  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  // The pause lets the page finish drawing what the last step changed. Only the saving is checked
  // here, not what the picture shows.
  void snapshot(WebKitWebView* view, const std::string& name) {
    pump_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/" + name));
  }
};

TEST_F(SettingsWindowTest, TheAiPageConnectsToAModelServerAndShowsTheVerdict) {
  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.titlebar button[title=\"Settings\"]');"));
  js(view, "document.querySelector('.titlebar button[title=\"Settings\"]').click(); return true;");
  // Waiting for a paragraph inside the Calculations section, and not just for the window, means
  // the heading check and the picture below see a page that has its content.
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.settings-window [aria-label=\"Calculations\"] p');"));
  EXPECT_EQ(js(view, "return document.querySelector('.settings-page-head h2').textContent;"), Json("General"));
  snapshot(view, "settings-window-general.png");

  ASSERT_EQ(js(view, click_button("AI")), Json(true));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.own-model input');"));
  // The address comes from the server running inside this test, so it has to be read at run time
  // and typed into the page like a user's own.
  js(view, type_into(element(".own-model input"), model_server.base_url()));
  js(view, type_into(element("#own-model-name"), FakeModelServer::kModel));
  ASSERT_EQ(js(view, click_button("Connect and check")), Json(true));
  // The limit is two minutes instead of the usual twenty seconds because the check sends several
  // completions before it gives a verdict. The script after << runs only when the wait fails, and
  // then puts the card's text in the message.
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.own-model-verdict');", std::chrono::seconds(120)))
      << js(view, "return document.querySelector('.own-model').textContent;");

  Json verdict = js(view,
                    "const v = document.querySelector('.own-model-verdict');"
                    "return { text: v.textContent, tone: v.dataset.tone, colour: getComputedStyle(v).color,"
                    "  body: getComputedStyle(document.body).color };");
  // Searching backwards from position 0 can match only at the very start, so this is a "begins
  // with" test: "Connected. Ready" gives 0, while "Not Connected." gives npos and fails.
  EXPECT_EQ(verdict["text"].get<std::string>().rfind("Connected.", 0), 0u) << verdict;
  EXPECT_EQ(verdict["tone"], Json("normal"));
  // A lower bound, so a check that sends more requests still passes, while a verdict shown without
  // asking the server does not.
  EXPECT_GE(model_server.completions(), 4);
  EXPECT_EQ(js(view, "return document.querySelector('.own-model-lead').textContent;"),
            Json("Connected to fake-model at 127.0.0.1:" + std::to_string(model_server.server().port()) + "."));
  // This build has no hosted depths: the own model is the one card, and chosen.
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('.depth-card.chosen .depth-card-label')].map((l) => l.textContent).join(',');"),
            Json("Your own model"));
  js(view, "document.querySelector('.own-model-verdict').scrollIntoView({ block: 'center' }); return true;");
  snapshot(view, "settings-window.png");
}

// Without a model folder the AI page names the one in the person's data
// folder, which updates never touch, at the sizes a person's window has.
TEST_F(SettingsWindowTest, WithoutAModelTheAiPageNamesTheFolderToPutOneIn) {
  // A computer without a model folder anywhere Zelt looks, as an installed release sees it.
  TempDir files;
  // Nothing in this test creates the folder: the page has to name it while it does not exist yet.
  const fs::path folder = files / "home/.local/share/zelt/models";
  // The engine is replaced before the window opens, so the page never gets an answer based on the
  // default one. The paths it is given all lie in the temporary folder, which keeps a model
  // installed on the test computer from changing the result.
  set_embedder(fx.core(), std::make_shared<ai::EmbeddingEngine>(ai::ModelSearchInputs{
                              std::nullopt, files / "work", files / "home/.local/lib/zelt/versions/0.3.5/bin/zelt-app", folder}));
  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.titlebar-tool[title=\"Settings\"]');"));
  ASSERT_TRUE(pointer_click(view, ".titlebar-tool[title='Settings']"));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.settings-nav-item');"));
  // Several entries match this selector, so the last argument picks the one labelled "AI".
  ASSERT_TRUE(pointer_click(view, ".settings-nav-item .settings-nav-label", "AI"));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.meaning-search-user-folder p');"))
      << js(view, "return document.querySelector('.meaning-search')?.textContent ?? '';");
  EXPECT_EQ(js(view, "return document.querySelector('.meaning-search-user-folder p').textContent;"),
            Json("Put the model folder's files in " + folder.string() +
                 ". Updates never touch that folder, so the model stays with every new version."));
  // The page stays open while the window changes size. Scrolling is repeated after each resize
  // because the new layout can move the section out of sight, and the size's name keeps the
  // pictures apart.
  for (const WindowSize& size : {kCheckedSizes[0], kCheckedSizes[1]}) {
    SCOPED_TRACE(size.name);
    ASSERT_TRUE(resize_main(fx, view, size));
    js(view, "document.querySelector('.meaning-search-user-folder').scrollIntoView({ block: 'center' }); return true;");
    pump_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(save_window_picture(fx, view, std::string("ai-page-model-folder-") + size.name + ".png"));
  }
  EXPECT_EQ(js(view, "return document.querySelector('.meaning-search-user-folder button').textContent;"),
            Json("Open the folder"));
}

TEST_F(SettingsWindowTest, TheWorkflowPageSavesAndUsesTheFieldServiceExample) {
  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.titlebar button[title=\"Settings\"]');"));
  // A personal workflow of the user's, not in use, is already there.
  auto me = load_or_create_identity(fx.core(), fx.data_dir());
  // The row goes in before Settings is opened, so the Workflow page finds it when it loads. The
  // user's id fills both org_id and owner_user_id, and is_active is 0 so that the default is still
  // the one in use.
  Answer seeded = call_sync(
      fx.core(), "db_execute",
      Json{{"args",
            {{"sql",
              "INSERT INTO workflow_profiles (id, org_id, scope, owner_user_id, name, profile_json, is_active) "
              "VALUES ('night-shift', ?, 'user', ?, 'Night shift', '{\"labels\":{\"findings\":\"Notes\"}}', 0)"},
             {"params", Json::array({me.id, me.id})},
             {"method", "run"}}}});
  ASSERT_TRUE(seeded.ok) << seeded.value.dump();

  js(view, "document.querySelector('.titlebar button[title=\"Settings\"]').click(); return true;");
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.settings-nav-item');"));
  ASSERT_EQ(js(view, click_button("Workflow")), Json(true));
  // The seeded name can only come from the database, so once it shows, the list has loaded and the
  // line about what is in use can be checked.
  ASSERT_TRUE(wait_for(view, "return document.body.textContent.includes('Night shift');"));
  EXPECT_EQ(js(view, "return document.querySelector('.workflow-using').textContent;"), Json("Using now: Zelt default."));

  ASSERT_EQ(js(view, click_button("Start from an example")), Json(true));
  // The ?. makes the condition false while the field does not exist yet, where a plain .value
  // would throw.
  ASSERT_TRUE(wait_for(view, "return document.querySelector('input[aria-label=\"Workflow name\"]')?.value === 'Field service example';"));
  ASSERT_EQ(js(view, click_button("Save and use")), Json(true));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.workflow-in-use');"))
      << js(view, "return document.querySelector('.workflow-page').textContent;");
  // Goes from the mark to the list item around it and reads that item's name, so a mark on the
  // wrong profile fails the check.
  EXPECT_EQ(js(view, "return document.querySelector('.workflow-in-use').closest('li').querySelector('.workflow-item-name').textContent;"),
            Json("Field service example"));
  EXPECT_EQ(js(view, "return document.querySelector('.workflow-using').textContent;"),
            Json("Using now: \"Field service example\" (everyone in this space)."));
  // Reads the table directly to show that the save reached the database and not just the page. The
  // query does not filter by name, so a second active profile would add a row and fail the
  // comparison.
  Answer stored = call_sync(fx.core(), "db_execute",
                            Json{{"args",
                                  {{"sql", "SELECT name, scope, is_active FROM workflow_profiles WHERE is_active = 1"},
                                   {"params", Json::array()},
                                   {"method", "all"}}}});
  ASSERT_TRUE(stored.ok) << stored.value.dump();
  EXPECT_EQ(stored.value["rows"], Json::array({Json::array({"Field service example", "org", 1})}));

  // Opened again, the editor holds the saved profile, with its preview in the right column.
  ASSERT_EQ(js(view, click_button("Field service example")), Json(true));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.workflow-editor');"));
  // "right" is true when the preview begins at or beyond the editor's right edge: an editor ending
  // at 700 and a preview starting at 716 pass, while a preview stacked below the editor, with the
  // same left edge, does not.
  Json preview = js(view,
                    "const column = document.querySelector('.workflow-preview-column');"
                    "const editor = document.querySelector('.workflow-editor');"
                    "return { title: column.querySelector('.preview-title').textContent,"
                    "  headings: [...column.querySelectorAll('.preview-case h5')].map((h) => h.textContent),"
                    "  right: column.getBoundingClientRect().left >= editor.getBoundingClientRect().right };");
  EXPECT_EQ(preview["title"], Json("Preview of what you are editing"));
  // The order of the headings is compared as well as their text.
  EXPECT_EQ(preview["headings"], Json::array({"Observations (1)", "Containment actions (1)", "Evidence grid", "Hypotheses (1)",
                                              "Action items (0/1)", "Root cause"}));
  EXPECT_EQ(preview["right"], Json(true));
  snapshot(view, "workflow-page.png");
}

}  // namespace
}  // namespace zelt::testing
