// The words a person reads, in the real window: a search that finds the same
// procedure in two manuals gives both the same "% match" and tells them apart
// by document and page; the node tab and the document tab name the machine
// by its display name and say the status in plain words; and no screen on the
// way shows the installation's id or a machine's key. Pictures at 1440×900
// and 1000×700 go to the build folder.
#include <gtest/gtest.h>

#include <regex>

#include "command_table/calls.h"
#include "commands/identity.h"
#include "core/json.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/user_input.h"
#include "shell/support/window_sizes.h"

namespace zelt::testing {
namespace {

constexpr const char* kKey = "acme-tp-400";

class NamesWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
  std::string me;

  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  bool wait_for(WebKitWebView* view, const std::string& condition) {
    return wait_for_script(view, condition, std::chrono::seconds(20));
  }
  void sql(const std::string& statement, const Json& params = Json::array()) {
    Answer answer = call_sync(fx.core(), "db_execute", Json{{"args", {{"sql", statement}, {"params", params}, {"method", "run"}}}});
    ASSERT_TRUE(answer.ok) << answer.value.dump() << "\n" << statement;
  }
  std::string shown(WebKitWebView* view) { return js(view, "return document.body.innerText;").get<std::string>(); }
  // Neither the installation's id, nor any other id of that form, nor the machine's key.
  void expect_no_internal_names(WebKitWebView* view, const std::string& where) {
    const std::string text = shown(view);
    static const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}", std::regex::icase);
    EXPECT_FALSE(std::regex_search(text, uuid)) << where << ":\n" << text;
    EXPECT_EQ(text.find(me), std::string::npos) << where << ":\n" << text;
    EXPECT_EQ(text.find(kKey), std::string::npos) << where << ":\n" << text;
  }
  void pictures(WebKitWebView* view, const std::string& name) {
    for (const WindowSize& size : kCheckedSizes) {
      if (size.width < 1000) continue;
      ASSERT_TRUE(resize_main(fx, view, size));
      EXPECT_TRUE(save_window_picture(fx, view, name + "-" + size.name + ".png"));
    }
    ASSERT_TRUE(resize_main(fx, view, kCheckedSizes[0]));
  }

  // A machine known by its key and display name, two manuals of it, and the same procedure read from each.
  void seed() {
    fx.prepare();
    me = load_or_create_identity(fx.core(), fx.data_dir()).id;
    const Json id = Json::array({me});
    sql("INSERT INTO organizations (id, name, slug, kind) VALUES (?1, 'Fab 2', ?1, 'personal')", id);
    sql("INSERT INTO users (id, org_id, name, email, role) VALUES (?1, ?1, 'Ada', '', 'engineer')", id);
    sql("INSERT INTO equipment_registry (id, org_id, equipment_key, display_name) VALUES ('reg-tp', ?1, ?2, 'TP-400 pump station')",
        Json::array({me, kKey}));
    const char* document =
        "INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by, status, "
        "equipment_key, document_type, page_count, extraction_state, deep_read_ranges, created_at) VALUES (?1, ?2, ?3, ?3, 'application/pdf', ?4, "
        "2048, ?2, 'active', ?5, 'service_manual', 20, 'deep', '[[1,20]]', '2026-03-04T10:00:00.000Z')";
    sql(document, Json::array({"d1", me, "Pump manual.pdf", fx.data_dir().string() + "/d1.pdf", kKey}));
    sql(document, Json::array({"d2", me, "Pump service guide.pdf", fx.data_dir().string() + "/d2.pdf", kKey}));
    const char* node =
        "INSERT INTO kb_nodes (id, org_id, node_type, title, content, status, confidence, document_id, source_page_start, added_by) "
        "VALUES (?1, ?2, 'procedure', 'Pump-down procedure', 'Close the vent valve, then start the roughing pump.', 'approved', 0.82, ?3, ?4, ?2)";
    sql(node, Json::array({"p1", me, "d1", 12}));
    sql(node, Json::array({"p2", me, "d2", 3}));
  }
};

TEST_F(NamesWindowTest, TwinHitsAreToldApartAndNoScreenShowsAnIdOrAKey) {
  seed();
  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.section-bar');"));
  ASSERT_TRUE(resize_main(fx, view, kCheckedSizes[0]));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.start-pane, .main-view');"));
  expect_no_internal_names(view, "start page");

  // The Search section, typed into as a person does.
  ASSERT_TRUE(pointer_click(view, ".section-bar .section", "Search"));
  ASSERT_TRUE(pointer_click(view, "input[aria-label=\"Search everything...\"]"));
  ASSERT_TRUE(type_text(view, "vent valve"));
  ASSERT_TRUE(wait_for(view, "return document.querySelectorAll('.search-hit-place').length === 2;")) << shown(view);
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('.search-hit-place')].map((p) => p.textContent).sort();"),
            Json::array({"Pump manual.pdf · p.12", "Pump service guide.pdf · p.3"}));
  // The same words found alike read alike.
  EXPECT_EQ(js(view, "return [...new Set([...document.querySelectorAll('.search-hit-score')].map((s) => s.textContent))];"),
            Json::array({"100% match"}));
  expect_no_internal_names(view, "search");
  pictures(view, "names-search");

  // The node tab: a plain heading, how sure the reading is shown once.
  ASSERT_TRUE(pointer_click(view, ".search-hit .search-hit-place", "Pump manual.pdf · p.12"));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.node-title')?.textContent === 'Pump-down procedure';"));
  const std::string node = js(view, "return document.querySelector('.node-view').innerText;").get<std::string>();
  EXPECT_EQ(node.find("KB N"), std::string::npos) << node;
  EXPECT_EQ(node.find("82%"), node.rfind("82%")) << node;
  EXPECT_NE(node.find("82%"), std::string::npos) << node;
  EXPECT_NE(node.find("procedure · approved"), std::string::npos) << node;
  expect_no_internal_names(view, "node tab");
  pictures(view, "names-node");

  // The document tab: the status in a person's words, the machine by its name.
  ASSERT_TRUE(pointer_click(view, ".section-bar .section", "Documents"));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.document-row-open');"));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.document-group')?.getAttribute('aria-label') === 'TP-400 pump station';"));
  ASSERT_TRUE(pointer_click(view, ".document-row-name", "Pump manual.pdf"));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.document-title')?.textContent === 'Pump manual.pdf';"));
  EXPECT_EQ(js(view, "return document.querySelector('.document-subtitle').textContent;"), Json("Read · service manual"));
  if (js(view, "return !document.querySelector('.property-panel .document-details');") == Json(true))
    ASSERT_TRUE(pointer_click(view, ".inspector-toggle"));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.property-panel .document-details');"));
  EXPECT_TRUE(wait_for(view, "return document.querySelector('.property-panel').innerText.includes('TP-400 pump station');"))
      << shown(view);
  expect_no_internal_names(view, "document tab");
  pictures(view, "names-document");
}

}  // namespace
}  // namespace zelt::testing
