// The first hour of a new user, in the real window from an empty data folder,
// by clicks and typing only: the start page asks for a model; Settings, under
// AI, takes the address of the model_server program and checks it; the first
// document is picked with the drop tile and read to its knowledge; the chat
// answers with a look-up first; and the AI page says where everything went and
// that meaning search is off on a computer without a model folder; General
// and Sync say there is no update feed and no GitHub sign-in. Each step is
// saved as a picture in the build folder, at 1440×900 and at 1000×700.
#include <gtest/gtest.h>

#include <memory>

#include "ai/embedding_engine.h"
#include "core/embedder.h"
#include "core/files.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/user_input.h"
#include "support/build_paths.h"
#include "support/pdf_builder.h"
#include "support/server_program.h"

namespace zelt::testing {
namespace {

using std::chrono::seconds;

const char* kScript = R"({"answers": [
  {"when": "bearing", "tool_calls": [{"name": "search_kb", "arguments": {"query": "bearing temperature"}}],
   "text": "The bearing of the turbo pump must stay **below 60 C** [TP-400 troubleshooting.pdf, p.1]."}]})";

constexpr const char* kDocument = "TP-400 troubleshooting.pdf";

// The file chooser's answer: the one file the user picks.
gboolean answer_with_chosen_file(WebKitWebView*, WebKitFileChooserRequest* request, gpointer chosen) {
  const char* names[] = {static_cast<std::string*>(chosen)->c_str(), nullptr};
  webkit_file_chooser_request_select_files(request, names);
  return TRUE;
}

class FirstHourWindowTest : public ::testing::Test {
 protected:
  TempDir files;
  ShellFixture fx;
  std::unique_ptr<ServerProgram> model_server;

  void SetUp() override {
    // A computer without a model folder: none beside a made-up executable, none in an empty working folder.
    set_embedder(fx.core(), std::make_shared<ai::EmbeddingEngine>(
                                ai::ModelSearchInputs{std::nullopt, files.path() / "work", files.path() / "bin" / "zelt"}));
    write_file_atomic(files.path() / "script.json", kScript);
    model_server = std::make_unique<ServerProgram>(
        model_server_path(), std::vector<std::string>{"--script", (files.path() / "script.json").string()});
  }

  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  bool wait_for(WebKitWebView* view, const std::string& condition, std::chrono::milliseconds limit = seconds(20)) {
    return wait_for_script(view, condition, limit);
  }
  std::string text_of(WebKitWebView* view, const std::string& selector) {
    Json t = js(view, "return document.querySelector(" + Json(selector).dump() + ")?.textContent ?? '';");
    return t.is_string() ? t.get<std::string>() : "";
  }
  bool shows(WebKitWebView* view, const std::string& text) {
    return js(view, "return document.body.textContent.includes(" + Json(text).dump() + ");") == Json(true);
  }
  void snapshot(WebKitWebView* view, const std::string& name) {
    pump_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(save_snapshot(view, std::string(build_dir()) + "/first-hour-" + name + ".png"));
  }
  GtkWindow* main_window() { return GTK_WINDOW(fx.shell().windows().find("main")->toplevel); }
  void resize(WebKitWebView* view, int width, int height) {
    gtk_window_resize(main_window(), width, height);
    EXPECT_TRUE(wait_for(view, "return innerWidth === " + std::to_string(width) + ";")) << js(view, "return innerWidth;");
  }
  // The file the user picks in the file chooser that the click on the drop tile opens.
  void answer_file_choosers_with(WebKitWebView* view, const std::filesystem::path& file) {
    chosen_ = file.string();
    g_signal_connect(view, "run-file-chooser", G_CALLBACK(answer_with_chosen_file), &chosen_);
  }

 private:
  std::string chosen_;
};

TEST_F(FirstHourWindowTest, ANewUserConnectsTheirOwnModelServerGetsADocumentReadAndAChatAnswered) {
  const std::string base = model_server->first_line();
  ASSERT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << base;
  const auto pdf = files.path() / kDocument;
  write_pdf(pdf, {PdfPage{"Turbo pump bearing temperature must stay below 60 C."},
                  PdfPage{"Pump-down: close the vent valve, start the backing pump, then the turbo pump."}});

  WebKitWebView* view = fx.open_main();
  answer_file_choosers_with(view, pdf);

  // 1. The start page: what stays here and where reading goes, and the one thing to do first.
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.start-pane .connect-model');"))
      << text_of(view, ".start-pane");
  EXPECT_EQ(text_of(view, ".start-privacy"),
            "Your documents stay on this computer. When Zelt reasons, the pages being read go to the model server you "
            "connect in Settings, under AI, and to no one else.");
  EXPECT_EQ(text_of(view, ".start-pane .connect-model-text"),
            "This build of Zelt has no models of its own: it reads and answers through a model server you run, such as "
            "Ollama, LM Studio, vLLM or a company gateway.");
  // The composer has no depth to offer, and leaves asking for the model to the start page: one notice.
  EXPECT_EQ(js(view, "return document.querySelectorAll('.connect-model').length;"), Json(1));
  EXPECT_FALSE(js(view, "return !!document.querySelector('.chat-connect .connect-model');").get<bool>());
  EXPECT_FALSE(shows(view, "Standard"));
  snapshot(view, "1-start");

  // 2. Settings, under AI: no depths, the model server's address typed, Connect and check.
  ASSERT_TRUE(pointer_click(view, ".start-pane .connect-model button", "Connect your model"));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.settings-page-head h2')?.textContent === 'AI';"));
  EXPECT_EQ(js(view, "return document.querySelectorAll('.depth-card').length;"), Json(0));
  EXPECT_TRUE(shows(view, "This build has no hosted models, so there is no depth to choose: Zelt reads and answers "
                          "through your own model. Connect it below."));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.meaning-search-state')?.textContent === 'Off: no model folder found';"))
      << text_of(view, ".meaning-search");
  snapshot(view, "2-ai-page");

  ASSERT_TRUE(pointer_click(view, ".own-model label.settings-field input"));
  press_key(view, GDK_KEY_a, GDK_CONTROL_MASK);
  ASSERT_TRUE(type_text(view, base)) << js(view, "return document.activeElement?.value;").dump();
  EXPECT_EQ(js(view, "return document.activeElement?.value;"), Json(base));
  snapshot(view, "3-address-typed");
  ASSERT_TRUE(pointer_click(view, ".own-model button", "Connect and check"));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.own-model [role=\"status\"]')?.textContent.startsWith('Connected.');",
                       seconds(240)))
      << text_of(view, ".own-model");
  EXPECT_TRUE(shows(view, "Connected to fake-model at 127.0.0.1:"));
  EXPECT_TRUE(shows(view, "This build has no hosted models: every question and every reading goes to your own model."));
  EXPECT_TRUE(shows(view, "Goes to no one else:"));
  EXPECT_FALSE(shows(view, "Still goes to Zelt's models"));
  snapshot(view, "4-connected");

  // 3. Back to the window: nothing asks for a model any more.
  ASSERT_TRUE(pointer_click(view, ".settings-footer button", "Done"));
  ASSERT_TRUE(wait_for(view, "return !document.querySelector('.settings-page-head');"));
  ASSERT_TRUE(wait_for(view, "return !document.querySelector('.connect-model');")) << text_of(view, ".start-pane");
  EXPECT_EQ(text_of(view, ".chat-depth-button"), "Your own model");
  snapshot(view, "5-ready");

  // 4. The first document, picked with the drop tile, read to its knowledge.
  ASSERT_TRUE(pointer_click(view, ".start-pane button", "Add your first document"));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.drop-tile');"));
  snapshot(view, "6-upload");
  ASSERT_TRUE(pointer_click(view, ".drop-tile"));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.setup-card');")) << text_of(view, ".main-view");
  EXPECT_EQ(text_of(view, ".tab.active .tab-title"), kDocument);
  snapshot(view, "7-setup");
  ASSERT_TRUE(pointer_click(view, ".setup-card button", "Start reading"));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.reading-badge')?.textContent === 'Read';", seconds(240)))
      << text_of(view, ".document-view");
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.document-knowledge .knowledge-row');", seconds(30)));
  Json titles = js(view, "return [...document.querySelectorAll('.document-knowledge .knowledge-title')].map((t) => t.textContent);");
  EXPECT_NE(std::find(titles.begin(), titles.end(), Json("Turbo pump bearing temperature limit")), titles.end()) << titles;
  js(view, "document.querySelector('.main-view').scrollTop = 0; return true;");
  snapshot(view, "8-read");

  // 5. A question in the chat: a look-up first, then the streamed answer.
  ASSERT_TRUE(pointer_click(view, "[data-stage-layer='chat'] .chat-input"));
  ASSERT_TRUE(type_text(view, "What limits the bearing temperature of the TP-400?\n"));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.chat-panel .chat-answer')?.textContent.includes('below 60 C');",
                       seconds(90)))
      << text_of(view, ".chat-panel");
  EXPECT_EQ(text_of(view, ".chat-bubble-text"), "What limits the bearing temperature of the TP-400?");
  EXPECT_EQ(js(view, "return document.querySelectorAll('.chat-panel .tool-card-text').length;"), Json(1)) << text_of(view, ".chat-panel");
  snapshot(view, "9-answered");

  // 6. The AI page again, from the title bar: where things went, and meaning search.
  ASSERT_TRUE(pointer_click(view, ".titlebar-tool[title='Settings']"));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.settings-nav-item');"));
  ASSERT_TRUE(pointer_click(view, ".settings-nav-item .settings-nav-label", "AI"));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.settings-page-head h2')?.textContent === 'AI';"));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.meaning-search-state')?.textContent === 'Off: no model folder found';"));
  EXPECT_TRUE(shows(view, "Goes to no one else:"));
  EXPECT_TRUE(shows(view, "ZELT_MODEL_DIR"));
  Json folders = js(view, "return [...document.querySelectorAll('.meaning-search-folders li')].map((l) => l.textContent);");
  ASSERT_FALSE(folders.empty());
  EXPECT_EQ(folders[0], Json((files.path() / "work" / "models").lexically_normal().string())) << folders;
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('.depth-card')].map((c) => c.querySelector('.depth-card-label').textContent);"),
            Json::array({"Your own model"}));
  js(view, "document.querySelector('.meaning-search').scrollIntoView({ block: 'center' }); return true;");
  snapshot(view, "10-ai-page-after");

  // 7. What else this build lacks, where each would be used: the update feed and GitHub sign-in.
  ASSERT_TRUE(pointer_click(view, ".settings-nav-item .settings-nav-label", "General"));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.settings-page-head h2')?.textContent === 'General';"));
  ASSERT_TRUE(pointer_click(view, ".settings-page button", "Check for updates"));
  ASSERT_TRUE(wait_for(view, "return document.body.textContent.includes('This build has no update feed, so Zelt cannot check for a newer version.');"))
      << text_of(view, ".settings-page");
  EXPECT_TRUE(shows(view, "Ctrl Shift ]"));
  EXPECT_TRUE(shows(view, "Ctrl Shift ["));
  snapshot(view, "11-general");
  ASSERT_TRUE(pointer_click(view, ".settings-nav-item .settings-nav-label", "Sync"));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('section[aria-label=\"Connect a repository\"]');"))
      << text_of(view, ".settings-page");
  EXPECT_FALSE(shows(view, "Continue with GitHub"));
  EXPECT_FALSE(shows(view, "on your own GitHub account"));
  snapshot(view, "12-sync");

  // The same views at the smaller size.
  resize(view, 1000, 700);
  snapshot(view, "13-sync-1000");
  ASSERT_TRUE(pointer_click(view, ".settings-nav-item .settings-nav-label", "AI"));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.meaning-search-state')?.textContent === 'Off: no model folder found';"));
  js(view, "document.querySelector('.meaning-search').scrollIntoView({ block: 'center' }); return true;");
  snapshot(view, "14-ai-page-1000");
  ASSERT_TRUE(pointer_click(view, ".settings-footer button", "Done"));
  ASSERT_TRUE(wait_for(view, "return !document.querySelector('.settings-page-head');"));
  snapshot(view, "15-answered-1000");
}

}  // namespace
}  // namespace zelt::testing
