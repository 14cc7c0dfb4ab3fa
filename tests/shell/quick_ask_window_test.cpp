// Quick ask in the real window: a space with one machine, its index and a few
// knowledge nodes; the own model is configured at a fake chat-completions
// server on 127.0.0.1 through the real native commands. Ctrl+K opens the
// dialog, the question is answered from the knowledge base, and the answer's
// table, display formula and flowchart render without a policy violation.
// The answer turns into a case with its tab. The dialog is saved as a picture
// in the build folder for a person to look at.
#include <gtest/gtest.h>

#include "commands/identity.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "shell/support/shell_fixture.h"
#include "support/build_paths.h"
#include "support/fake_model_server.h"

namespace zelt::testing {
namespace {

// One answer with each kind of block the test waits for: a table, a display formula and a diagram.
// The doubled backslashes are C++ escapes, so the page receives \frac and \Delta with one.
constexpr const char* kAnswer =
    "The chamber leak rate is specified as **below 0.2 mTorr/min** [BW300 Service Manual.pdf, p.64].\n\n"
    "| Check | Limit | Source |\n"
    "|---|---|---|\n"
    "| Rate of rise | 0.2 mTorr/min | p.64 |\n"
    "| Base pressure | 5e-7 mbar | p.62 |\n\n"
    "The rate of rise follows from the chamber volume:\n\n"
    "$$Q = V \\frac{\\Delta p}{\\Delta t}$$\n\n"
    "```mermaid\n"
    "flowchart LR\n"
    "  A[Rate of rise high] --> B{Door seal clean?}\n"
    "  B -- no --> C[Clean the seal]\n"
    "  B -- yes --> D[Helium leak check]\n"
    "```\n";

class QuickAskWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
  FakeModelServer model_server;

  // `condition` is the body of a function and must return exactly true; a truthy string or element
  // does not count, which is why callers write !!. A script that fails counts as "not yet", so a
  // page that is just reloading does not end the wait.
  bool wait_for(WebKitWebView* view, const std::string& condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return pump_until(
        [&] {
          auto r = run_js(view, condition);
          return r.ok && r.value == Json(true);
        },
        limit);
  }
  // A failing script marks the test as failed but does not stop it, so this can also be used
  // inside a failure message.
  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  // Runs through the same db_execute command table as the other calls here, with `params` bound to
  // the question marks in order. It returns void because ASSERT_TRUE leaves the function with a
  // plain return.
  void sql(const std::string& statement, const Json& params) {
    Answer done = call_sync(fx.core(), "db_execute",
                            Json{{"args", {{"sql", statement}, {"params", params}, {"method", "run"}}}});
    ASSERT_TRUE(done.ok) << statement << ": " << done.value.dump();
  }
  // The rows hang together by their keys: 'bw300' joins the machine, both indexes and the manual,
  // parent_key 'root' puts the vacuum index under the machine's, and both nodes name 'd-manual'.
  // Every row carries `me` as org_id, so the identity must be known before seeding.
  void seed_space(const std::string& me) {
    sql("INSERT INTO equipment_registry (id, org_id, equipment_key, display_name) VALUES ('m-bw', ?, 'bw300', 'Beamwriter 300')",
        Json::array({me}));
    sql("INSERT INTO knowledge_indexes (id, org_id, equipment_key, index_key, title, display_name, content_md) "
        "VALUES ('ix-root', ?, 'bw300', 'root', 'Beamwriter 300', 'Beamwriter 300', ?)",
        Json::array({me, "An electron-beam writer. Vacuum: chamber, turbo pump, load lock. Stage: interferometer."}));
    sql("INSERT INTO knowledge_indexes (id, org_id, equipment_key, index_key, parent_key, title, display_name, content_md) "
        "VALUES ('ix-vac', ?, 'bw300', 'area:vacuum', 'root', 'Vacuum system', 'Beamwriter 300', ?)",
        Json::array({me, "Chamber leak rate, rate of rise test, door seal and turbo pump."}));
    // The citation is put together from original_name, not filename, and from the node's first
    // page: this row and 'n-leak' give the "[BW300 Service Manual.pdf p.64]" that the test looks
    // for in the prompt.
    sql("INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by, equipment_key, page_count) "
        "VALUES ('d-manual', ?, 'manual.pdf', 'BW300 Service Manual.pdf', 'application/pdf', '/docs/manual.pdf', 1, ?, 'bw300', 120)",
        Json::array({me, me}));
    sql("INSERT INTO kb_nodes (id, org_id, document_id, node_type, title, content, source_page_start, source_page_end) "
        "VALUES ('n-leak', ?, 'd-manual', 'parameter', 'Chamber leak rate', 'The chamber rate of rise must stay below 0.2 mTorr/min.', 64, 64)",
        Json::array({me}));
    sql("INSERT INTO kb_nodes (id, org_id, document_id, node_type, title, content, source_page_start, source_page_end) "
        "VALUES ('n-seal', ?, 'd-manual', 'part', 'Chamber door seal', 'Viton seal of the chamber door; clean before a leak check.', 66, 67)",
        Json::array({me}));
  }
};

TEST_F(QuickAskWindowTest, CtrlKAnswersFromTheKnowledgeBaseThroughTheOwnModelAndOpensACase) {
  // The reply is tied to a phrase of the system prompt, so it goes to the quick lookup and not to
  // just any request that reaches the server.
  model_server.answer_when_system_contains("answering a quick lookup", kAnswer);
  Json config{{"base_url", model_server.base_url()}, {"model", FakeModelServer::kModel}, {"context_window", 32768}, {"tools", true}};
  Answer configured = call_sync(fx.core(), "own_model_set_config", Json{{"args", {{"config", config}, {"key", nullptr}}}});
  ASSERT_TRUE(configured.ok) << configured.value.dump();

  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.titlebar .quick-ask');"));
  auto me = load_or_create_identity(fx.core(), fx.data_dir());
  seed_space(me.id);
  // The page starts again to read the seeded space; the connected own model is its only route.
  js(view, "window.__beforeReload = true; location.reload(); return true;");
  // A reload replaces the window object, so __beforeReload disappears with the old page. Without
  // that mark the next wait could succeed on the old page, which already shows the button.
  pump_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(wait_for(view, "return !window.__beforeReload && !!document.querySelector('.titlebar .quick-ask');"));
  // Installed after the reload, which would have dropped it, and before the dialog opens, so that
  // it hears whatever the answer's rendering sets off.
  js(view,
     "window.__violations = [];"
     "document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(e.violatedDirective + ' ' + e.blockedURI));"
     "return true;");

  js(view, "window.dispatchEvent(new KeyboardEvent('keydown', { key: 'k', ctrlKey: true, bubbles: true })); return true;");
  // Waits for focus and not just for the dialog, so the shortcut must leave the user ready to
  // type.
  ASSERT_TRUE(wait_for(view, "return document.activeElement?.classList.contains('quick-ask-input') === true;"));
  EXPECT_EQ(js(view, "return document.querySelector('.quick-ask-hint').textContent;"),
            Json("Answers come from your extracted knowledge with citations. Enter to ask, Escape to close."));
  pump_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/quick-ask-empty.png"));

  // Calls the prototype's setter instead of assigning field.value, which goes past a value
  // property that a UI library may have put on the element itself; the input event then announces
  // the change. requestSubmit fires the submit event, which submit() would not.
  js(view,
     "const field = document.querySelector('.quick-ask-input');"
     "const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;"
     "setter.call(field, 'What is the chamber leak rate limit?');"
     "field.dispatchEvent(new Event('input', { bubbles: true }));"
     "document.querySelector('.quick-ask-form').requestSubmit(); return true;");
  // The three blocks may finish at different times, so all of them must be present in the same
  // poll. On a timeout the dialog's text is printed to show how far it got.
  ASSERT_TRUE(wait_for(view,
                       "return !!document.querySelector('.quick-ask-answer .md-table') &&"
                       " !!document.querySelector('.quick-ask-answer .md-math-display .katex') &&"
                       " !!document.querySelector('.quick-ask-answer .md-diagram svg');",
                       std::chrono::seconds(60)))
      << js(view, "return document.querySelector('.quick-ask-box')?.textContent ?? '(no dialog)';");

  const std::string system = model_server.last_system();
  // rfind with position 0 can match only at the start, so this is a "starts with" check.
  EXPECT_EQ(system.rfind("You are Zelt answering a quick lookup", 0), 0u) << system;
  EXPECT_NE(system.find("## MACHINE OVERVIEW\n### Beamwriter 300"), std::string::npos) << system;
  EXPECT_NE(system.find("## RELEVANT SUB-INDEXES\n### Vacuum system (bw300)"), std::string::npos) << system;
  // This is the seeded node 'n-leak' with its document and page, so the prompt holds knowledge
  // read from the database and not only the question.
  EXPECT_NE(system.find("## RETRIEVED KNOWLEDGE\n[BW300 Service Manual.pdf p.64] Chamber leak rate: "), std::string::npos) << system;
  // Checked once the table, formula and diagram are in place, so the styles and scripts they bring
  // are covered.
  EXPECT_EQ(js(view, "return window.__violations;"), Json::array());
  pump_for(std::chrono::milliseconds(400));
  EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/quick-ask-window.png"));

  // Looks for the button and clicks it in one script. It returns false until the button exists and
  // true right after the click, and the wait stops at the first true, so there is one click.
  ASSERT_TRUE(wait_for(view,
                       "const b = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Start investigation from this');"
                       "if (!b) return false; b.click(); return true;"));
  // The question becomes the title of the case, and the dialog must be gone as well as the tab
  // present.
  ASSERT_TRUE(wait_for(view,
                       "return !document.querySelector('.quick-ask-box') &&"
                       " [...document.querySelectorAll('.tab-bar .tab-title')].some((t) => t.textContent === 'What is the chamber leak rate limit?');"))
      << js(view, "return document.body.textContent.slice(0, 400);");
  Answer cases = call_sync(fx.core(), "db_execute",
                           Json{{"args", {{"sql", "SELECT title, status FROM investigations"}, {"params", Json::array()}, {"method", "all"}}}});
  ASSERT_TRUE(cases.ok) << cases.value.dump();
  // Rows come back as arrays in the order of the selected columns, here title and status.
  // Comparing the whole list also shows that exactly one case was made.
  EXPECT_EQ(cases.value["rows"], Json::array({Json::array({"What is the chamber leak rate limit?", "active"})}));
}

}  // namespace
}  // namespace zelt::testing
