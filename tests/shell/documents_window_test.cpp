// Documents in the real window: a two-page PDF made in the page is dropped on
// the upload tab, which turns into the document's tab; "Start reading" reads
// it through the real document commands with the own model at a fake server
// on 127.0.0.1, to "Read", and the document's knowledge, its properties, the
// Documents and Knowledge sections and the start pane show what was read. The
// views are saved as pictures in the build folder for a person to look at.
#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/files.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "shell/support/page_actions.h"
#include "shell/support/shell_fixture.h"
#include "support/build_paths.h"
#include "support/fake_model_server.h"
#include "support/pdf_builder.h"

namespace zelt::testing {
namespace {

using std::chrono::seconds;

// Drives the real window by scripts run in the page and checks the outcome twice, in the page's
// own elements and in the database behind it. The test first calls open_with_own_model, which
// prepares the fixture and sets the model, then alternates between page actions, waits for what
// they cause, and SQL read through rows. The window, the fake server and the temporary folder
// belong to the fixture object, so each test starts with its own.
class DocumentsWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
  FakeModelServer model_server;
  TempDir files;

  // A failing script is recorded with EXPECT and its value is still returned, because ASSERT
  // cannot be used in a function that returns something. The caller's comparison then usually
  // fails as well, with the script's error already in the log.
  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  // Records no failure itself: the caller wraps it in ASSERT when later steps need the condition,
  // or in EXPECT when the test can go on. Steps that depend on the model or on several stages pass
  // a longer or shorter limit than the default.
  bool wait_for(WebKitWebView* view, const std::string& condition, std::chrono::milliseconds limit = seconds(20)) {
    return wait_for_script(view, condition, limit);
  }
  // Sends the statement through the core's own db_execute command. The answer is an array of rows,
  // each an array in the order of the selected columns, so a single count of one compares equal to
  // [[1]]. Nothing is bound, so values stand in the SQL text.
  Json rows(const std::string& statement) {
    Answer answer = call_sync(fx.core(), "db_execute",
                              Json{{"args", {{"sql", statement}, {"params", Json::array()}, {"method", "all"}}}});
    EXPECT_TRUE(answer.ok) << answer.value.dump();
    return answer.value["rows"];
  }
  void snapshot(WebKitWebView* view, const std::string& name) {
    // Runs the main loop a little before the picture, so that changes the page has just made can
    // be drawn.
    pump_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/" + name));
  }

  // The own model at the fake server, connected before the window opens: the only route of this build.
  WebKitWebView* open_with_own_model() {
    fx.prepare();
    Json config{{"base_url", model_server.base_url()}, {"model", FakeModelServer::kModel}};
    Answer set = call_sync(fx.core(), "own_model_set_config", Json{{"args", {{"config", config}, {"key", nullptr}}}});
    EXPECT_TRUE(set.ok) << set.value.dump();
    WebKitWebView* view = fx.open_main();
    // Returning the view only once the start pane is there lets the test query it at once. EXPECT
    // again, as the function returns a value.
    EXPECT_TRUE(wait_for(view, "return !!document.querySelector('.start-pane .start-column');"));
    return view;
  }
};

// The file is made in the page from its bytes and dropped as the user would drop it.
std::string drop_file(const std::string& name, const std::string& type, const std::string& bytes) {
  // Only builds the script; the caller runs it and compares the result with true. PDF bytes need
  // not be valid text, so they travel as base64: atob gives one character per byte, and charCodeAt
  // turns each back into a number from 0 to 255. Dumping the strings as JSON quotes and escapes
  // them for JavaScript. The drop tile must already be on the page, or the script throws.
  return "const raw = atob(" + Json(base64_encode(bytes)).dump() + ");"
         "const data = new Uint8Array(raw.length); for (let i = 0; i < raw.length; i++) data[i] = raw.charCodeAt(i);"
         "const file = new File([data], " + Json(name).dump() + ", { type: " + Json(type).dump() + " });"
         "const transfer = new DataTransfer(); transfer.items.add(file);"
         "const tile = document.querySelector('.drop-tile');"
         "tile.dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: transfer }));"
         "tile.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: transfer }));"
         "return true;";
}

// One long run in which each part builds on the state the last one left. The database starts
// without documents and receives one, which is why the queries on kb_documents need no WHERE and
// expect a single row.
TEST_F(DocumentsWindowTest, ADroppedDocumentIsReadToItsKnowledgeAndShowsInTheSidebarAndTheStartPane) {
  WebKitWebView* view = open_with_own_model();
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.start-lead');"));
  EXPECT_EQ(js(view, "return document.querySelector('.start-lead')?.textContent ?? '';"),
            Json("Zelt learns your machine from its documents, then works on it with you."));
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('.shortcut-strip kbd')].map((k) => k.textContent);"),
            Json::array({"Ctrl K", "Ctrl L", "Ctrl B"}));
  snapshot(view, "start-pane-empty.png");

  // The Documents section, empty, opens an upload tab.
  ASSERT_EQ(js(view, click_text(".section-bar .section", "Documents")), Json(true));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.sidebar-empty')?.textContent.includes('No documents found');"));
  js(view, "document.querySelector('.sidebar-toolbar button[aria-label=\"Upload a document\"]').click(); return true;");
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.drop-tile');"));
  EXPECT_EQ(js(view, "return document.querySelector('.tab.active .tab-title')?.textContent;"), Json("Upload document"));
  snapshot(view, "upload-tab.png");

  const auto pdf = files.path() / "TP-400 troubleshooting.pdf";
  // The two pages come back below as page_count 2 and as "2 of 2 pages read in depth", so a change
  // to their number must be made there too.
  write_pdf(pdf, {PdfPage{"Turbo pump bearing temperature must stay below 60 C."},
                  PdfPage{"Pump-down: close the vent valve, start the backing pump, then the turbo pump."}});
  // The page receives the bytes and a name, never the path on disk, so the name is given again
  // here and must match the one checked in the tab and the table.
  ASSERT_EQ(js(view, drop_file("TP-400 troubleshooting.pdf", "application/pdf", read_file(pdf).value())), Json(true));

  // The upload tab became the document's tab, in the same place, with the setup card.
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.setup-card');"))
      << js(view, "return document.querySelector('.main-view').textContent;");
  EXPECT_EQ(js(view, "return document.querySelector('.tab.active .tab-title')?.textContent;"), Json("TP-400 troubleshooting.pdf"));
  EXPECT_EQ(js(view, "return document.querySelectorAll('.tab').length;"), Json(1));
  // The name is kept twice: original_name as dropped, and filename with the space replaced by an
  // underscore. The status is still "uploaded", since nothing has been read yet.
  Json stored = rows("SELECT original_name, filename, mime_type, status, length(file_hash) FROM kb_documents");
  EXPECT_EQ(stored, Json::array({Json::array({"TP-400 troubleshooting.pdf", "TP-400_troubleshooting.pdf", "application/pdf", "uploaded", 64})}));
  // Before reading, the document belongs to no machine. The same label is checked again after
  // reading, when it must have changed.
  EXPECT_TRUE(wait_for(view, "return document.querySelector('.document-group')?.getAttribute('aria-label') === 'Unassigned';", seconds(5)));
  // The spaces at both ends must not reach the database: the user_context compared after reading
  // has none.
  js(view, type_into(element(".setup-card textarea"), "  Troubleshooting guide of our TP-400 pump station  "));
  snapshot(view, "document-setup.png");

  ASSERT_EQ(js(view, click_text(".setup-card button", "Start reading")), Json(true));
  // The longest wait of the test, as the whole reading happens within it. The badge must say
  // exactly "Read", so a label for a stage in progress does not end the wait.
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.reading-badge')?.textContent === 'Read';", seconds(180)))
      << js(view, "return document.querySelector('.document-view')?.textContent ?? '';");
  // The badge and the knowledge list are waited for separately, so the titles are not collected
  // from a list that is still empty.
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.document-knowledge .knowledge-row');", seconds(30)));
  Json titles = js(view, "return [...document.querySelectorAll('.document-knowledge .knowledge-title')].map((t) => t.textContent);");
  // Searching the titles leaves their order and any further entries open.
  EXPECT_NE(std::find(titles.begin(), titles.end(), Json("Turbo pump bearing temperature limit")), titles.end()) << titles;
  EXPECT_NE(std::find(titles.begin(), titles.end(), Json("Pump-down procedure")), titles.end()) << titles;
  EXPECT_EQ(rows("SELECT status, extraction_state, page_count, json_extract(structure_map, '$.user_context') FROM kb_documents"),
            Json::array({Json::array({"active", "deep", 2, "Troubleshooting guide of our TP-400 pump station"})}));
  // A lower bound, so extra calls to the model do not break the test.
  EXPECT_GE(model_server.completions(), 3);
  // Only the start is compared, because what follows the bracket is left open.
  EXPECT_TRUE(wait_for(view, "return document.querySelector('.clarify-header')?.textContent.startsWith('Help me get this right (');"));
  EXPECT_TRUE(wait_for(view, "return document.querySelector('.digest-card h3')?.textContent === 'What I learned from TP-400 troubleshooting.pdf';"));

  // The document's properties beside it.
  js(view, "document.querySelector('.inspector-toggle').click(); return true;");
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.property-panel .document-details');"));
  EXPECT_TRUE(wait_for(view, "return document.querySelector('.property-panel').textContent.includes('2 of 2 pages read in depth');"))
      << js(view, "return document.querySelector('.property-panel').textContent;");

  // The Documents section lists it under its machine.
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.document-group .document-row');", seconds(15)));
  Json group = js(view,
                  "const g = document.querySelector('.document-group');"
                  "return [g.getAttribute('aria-label'), g.querySelector('.document-row-name').textContent];");
  // Any machine name will do here; what counts is that the document has left the unassigned group.
  EXPECT_NE(group[0], Json("Unassigned")) << group;
  EXPECT_EQ(group[1], Json("TP-400 troubleshooting.pdf"));
  js(view, "document.querySelector('.main-view').scrollTop = 0; return true;");
  snapshot(view, "documents-window.png");
  js(view, "document.querySelector('.document-view .clarify')?.scrollIntoView({ block: 'center' }); return true;");
  snapshot(view, "document-questions.png");

  // An answer to the first question is kept as verified knowledge.
  ASSERT_EQ(js(view, click_text(".clarify-question .doc-chip", "Water")), Json(true));
  ASSERT_EQ(js(view, "document.querySelector('.clarify-question .button.primary').click(); return true;"), Json(true));
  ASSERT_TRUE(wait_for(view, "return [...document.querySelectorAll('.clarify-settled')].some((l) => l.textContent.includes('Which cooling does your TP-400 use?'));", seconds(30)));
  // Index 0 is the question answered above, the first in the stored list.
  EXPECT_EQ(rows("SELECT json_extract(structure_map, '$.clarify_questions[0].answer') FROM kb_documents"), Json::array({Json::array({"Water"})}));
  // Exactly one also means that reading alone marked nothing as verified by the user.
  EXPECT_EQ(rows("SELECT count(*) FROM kb_nodes WHERE verified_by_user = 1"), Json::array({Json::array({1})}));

  // The card opens the machine's teaching thread.
  ASSERT_EQ(js(view, "[...document.querySelectorAll('.digest-card button')].find((b) => b.textContent.startsWith('Teach Zelt')).click(); return true;"), Json(true));
  // Waits until no button shows the busy label before the chat session is looked up in the
  // database.
  ASSERT_TRUE(wait_for(view, "return ![...document.querySelectorAll('.digest-card button')].some((b) => b.textContent === 'Opening...');", seconds(20)));
  EXPECT_EQ(rows("SELECT title, equipment_key FROM chat_sessions"), Json::array({Json::array({"Teaching: Acme Turbo pump station TP-400", "acme-tp-400"})}));

  // The preview draws the file's pages natively.
  ASSERT_EQ(js(view, click_text(".document-actions button", "Preview Document")), Json(true));
  ASSERT_TRUE(wait_for(view, "return document.querySelectorAll('.page-viewer .page-sheet').length === 2;"));
  Json box = js(view, "const b = document.querySelector('.page-viewer').getBoundingClientRect(); return [Math.round(b.height), Math.round(innerHeight * 0.7)];");
  // The viewer takes 70 percent of the window's height but at least 400 pixels: an inner height of
  // 900 gives 630, while 500 would give 350 and so 400. Both numbers are rounded in the page
  // before they are compared.
  EXPECT_EQ(box[0], Json(std::max<int>(400, box[1].get<int>())));
  // Ends on a drawn page or on a failed one and only holds the picture back; the checks of the
  // preview are the sheet count and the height.
  wait_for(view, "return !!document.querySelector('.page-viewer img') || !!document.querySelector('.page-viewer .failed');", seconds(20));
  js(view, "document.querySelector('.page-viewer').scrollIntoView({ block: 'start' }); return true;");
  snapshot(view, "document-preview.png");

  // The Knowledge section: the System Index of the new machine and its model.
  ASSERT_EQ(js(view, click_text(".section-bar .section", "Knowledge")), Json(true));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.machine-model-header button');"));
  EXPECT_TRUE(wait_for(view, "return !!document.querySelector('.system-index-list .index-row');", seconds(15)))
      << js(view, "return document.querySelector('.sidebar-knowledge').textContent;");
  EXPECT_TRUE(wait_for(view, "return !!document.querySelector('.machine-tree .tree-slot');", seconds(15)))
      << js(view, "return document.querySelector('.sidebar-knowledge').textContent;");
  js(view, "document.querySelector('.machine-tree .tree-fold')?.click(); return true;");
  snapshot(view, "knowledge-sidebar.png");

  // A part of the model renamed by hand.
  js(view, "document.querySelector('.machine-tree .tree-slot .tree-action').click(); return true;");
  ASSERT_EQ(js(view, click_text(".slot-editor .doc-chip", "Rename")), Json(true));
  js(view, type_into(element(".slot-editor input"), "Controller and electronics"));
  ASSERT_EQ(js(view, click_text(".slot-editor button", "Save")), Json(true));
  EXPECT_TRUE(wait_for(view, "return [...document.querySelectorAll('.tree-slot-title')].some((t) => t.textContent === 'Controller and electronics');", seconds(15)));
  // Read after the new title shows in the tree; the count of one means that the rename reached the
  // database and touched a single slot.
  EXPECT_EQ(rows("SELECT count(*) FROM spine_slots WHERE title = 'Controller and electronics'"), Json::array({Json::array({1})}));

  // A knowledge search from the sidebar.
  js(view, type_into(element(".sidebar-knowledge input"), "pump-down"));
  // The text typed into an input is not part of textContent, so the match has to come from what
  // the sidebar displays.
  EXPECT_TRUE(wait_for(view, "return document.querySelector('.sidebar-knowledge')?.textContent.includes('Pump-down procedure');", seconds(15)))
      << js(view, "return document.querySelector('.sidebar-knowledge').textContent;");
  snapshot(view, "knowledge-search.png");

  // With the tab closed, the start pane names the machine and the next step.
  js(view, "document.querySelector('.tab.active .tab-close').click(); return true;");
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.start-pane .next-step');", seconds(20)));
  EXPECT_TRUE(wait_for(view, "return document.querySelector('.start-counts')?.textContent.startsWith('1 document · ');"));
  // Compares the step's data attribute, which does not depend on the wording shown to the user.
  EXPECT_EQ(js(view, "return document.querySelector('.next-step').dataset.step;"), Json("answer"));
  snapshot(view, "start-pane.png");
}

}  // namespace
}  // namespace zelt::testing
