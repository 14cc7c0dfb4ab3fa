// A question asked while the model's server is down, in the real window, by
// clicks and keys: the question stays in the conversation, marked as not
// answered, with the sentence that says what to do and the ways there
// (Retry, and Settings under AI), also after the page starts anew; the
// server comes back on the same address, Retry answers it, and the question
// is in the conversation and in storage once. Pictures at 1440×900 and 1000×700 go to the build folder.
#include <gtest/gtest.h>

#include <memory>

#include "command_table/calls.h"
#include "core/json.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/user_input.h"
#include "support/build_paths.h"
#include "support/fake_model_server.h"

namespace zelt::testing {
namespace {

using std::chrono::seconds;

constexpr const char* kBearingQuestion = "What limits the bearing temperature?";

class FailedQuestionWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
  std::unique_ptr<FakeModelServer> model_server = std::make_unique<FakeModelServer>();

  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  bool wait_for(WebKitWebView* view, const std::string& condition, std::chrono::milliseconds limit = seconds(30)) {
    return wait_for_script(view, condition, limit);
  }
  std::string text_of(WebKitWebView* view, const std::string& selector) {
    Json t = js(view, "return document.querySelector(" + Json(selector).dump() + ")?.innerText ?? '';");
    return t.is_string() ? t.get<std::string>() : "";
  }
  void snapshot(WebKitWebView* view, const std::string& name) {
    pump_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(save_snapshot(view, std::string(build_dir()) + "/failed-question-" + name + ".png"));
  }
  void resize(WebKitWebView* view, int width, int height) {
    gtk_window_resize(GTK_WINDOW(fx.shell().windows().find("main")->toplevel), width, height);
    EXPECT_TRUE(wait_for(view, "return innerWidth === " + std::to_string(width) + ";"));
  }
  Json stored_questions() {
    Answer rows = call_sync(fx.core(), "db_execute",
                            Json{{"args", {{"sql", "SELECT content FROM chat_messages WHERE role = 'user'"},
                                           {"params", Json::array()},
                                           {"method", "all"}}}});
    EXPECT_TRUE(rows.ok) << rows.value.dump();
    return rows.value["rows"];
  }
  Json shown_questions(WebKitWebView* view) {
    return js(view, "return [...document.querySelectorAll('.chat-panel .chat-bubble-text')].map((b) => b.textContent);");
  }
};

TEST_F(FailedQuestionWindowTest, AQuestionTheServerCouldNotAnswerStaysMarkedAndRetryAnswersItOnce) {
  Json config{{"base_url", model_server->base_url()}, {"model", FakeModelServer::kModel}, {"context_window", 131072}, {"tools", true}};
  Answer configured = call_sync(fx.core(), "own_model_set_config", Json{{"args", {{"config", config}, {"key", nullptr}}}});
  ASSERT_TRUE(configured.ok) << configured.value.dump();
  const int port = model_server->server().port();

  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for(view, "const f = document.querySelector('[data-stage-layer=\"chat\"] .chat-input'); return !!f && !f.disabled;"));

  // The model's server stops; the question is typed and sent with Enter.
  model_server.reset();
  ASSERT_TRUE(pointer_click(view, "[data-stage-layer='chat'] .chat-input"));
  ASSERT_TRUE(type_text(view, std::string(kBearingQuestion) + "\n"));
  // The chat's list draws no rows for a moment while the question is being answered and
  // marked, which a loaded machine shows long enough to read: wait until the marked question
  // shows with its sentence, and read it all in that moment.
  const std::string reach = "Zelt could not reach 127.0.0.1:" + std::to_string(port) + ".";
  ASSERT_TRUE(wait_for(view, "const failed = document.querySelector('.chat-panel .chat-question-failed')?.innerText ?? '';"
                             "const shown = [...document.querySelectorAll('.chat-panel .chat-bubble-text')].map((b) => b.textContent);"
                             "return failed.includes('Not answered') && failed.includes(" + Json(reach).dump() + ") &&"
                             " JSON.stringify(shown) === " + Json(Json::array({kBearingQuestion}).dump()).dump() + ";"))
      << text_of(view, ".chat-panel");
  EXPECT_EQ(stored_questions(), Json::array({Json::array({kBearingQuestion})}));
  // One sentence, at the question: not again in the footer.
  EXPECT_EQ(js(view, "return document.querySelectorAll('.chat-panel .chat-error').length;"), Json(0)) << text_of(view, ".chat-panel");
  snapshot(view, "1-not-answered");

  // Settings, under AI, is one click away; Done comes back to the same conversation.
  ASSERT_TRUE(pointer_click(view, ".chat-question-failed button", "Open AI settings"));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.settings-page-head h2')?.textContent === 'AI';"));
  ASSERT_TRUE(pointer_click(view, ".settings-footer button", "Done"));
  ASSERT_TRUE(wait_for(view, "return !document.querySelector('.settings-page-head');"));
  EXPECT_EQ(shown_questions(view), Json::array({kBearingQuestion}));

  // After the page starts anew, the stored conversation opened from the history shows the question as not answered, with Retry.
  js(view, "window.__beforeReload = true; location.reload(); return true;");
  pump_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(wait_for(view, "return !window.__beforeReload && !!document.querySelector('.chat-panel .chat-empty');"));
  ASSERT_TRUE(pointer_click(view, ".chat-panel button[aria-label='Chat history']"));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.chat-sessions .chat-session-open');")) << text_of(view, ".chat-panel");
  ASSERT_TRUE(pointer_click(view, ".chat-sessions .chat-session-open"));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.chat-panel .chat-question-failed button');")) << text_of(view, ".chat-panel");
  EXPECT_TRUE(wait_for(view, "return document.querySelector('.chat-panel .chat-question-failed-text')?.innerText === 'Not answered.';"))
      << text_of(view, ".chat-panel");
  snapshot(view, "2-reopened");
  EXPECT_EQ(shown_questions(view), Json::array({kBearingQuestion}));

  // The server comes back on the same address; Retry answers the same question.
  model_server = std::make_unique<FakeModelServer>(port);
  model_server->answer_with([](const Json& request) -> std::optional<Json> {
    if (!request.contains("tools")) return std::nullopt;
    return FakeModelServer::text_answer("The bearing must stay below 60 C.");
  });
  ASSERT_TRUE(pointer_click(view, ".chat-question-failed button", "Retry"));
  ASSERT_TRUE(wait_for(view, "return [...document.querySelectorAll('.chat-panel .chat-answer')].some((a) => a.textContent.includes('below 60 C'));",
                       seconds(60)))
      << text_of(view, ".chat-panel");
  EXPECT_FALSE(js(view, "return !!document.querySelector('.chat-panel .chat-question-failed');").get<bool>());
  EXPECT_EQ(shown_questions(view), Json::array({kBearingQuestion}));
  EXPECT_EQ(stored_questions(), Json::array({Json::array({kBearingQuestion})}));
  EXPECT_GE(model_server->completions(), 1);
  snapshot(view, "3-answered");

  resize(view, 1000, 700);
  snapshot(view, "4-answered-1000");
}

}  // namespace
}  // namespace zelt::testing
