// Looking at and repairing knowledge in the real window: a knowledge node
// whose content holds a table, a display formula, a flowchart and a script
// line renders them under the page's policy with the script inert, is edited,
// compared with its version before the edit and restored, and opened in the
// graph; a machine's System Index card unfolds from the sidebar, a section is
// pinned and the machine renamed; the Knowledge quality page lists seeded
// failed lookups, makes and runs test questions and clears the lookups. The
// views are saved as pictures in the build folder.
#include <gtest/gtest.h>

#include "commands/identity.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "shell/support/page_actions.h"
#include "shell/support/shell_fixture.h"
#include "support/build_paths.h"

namespace zelt::testing {
namespace {

// Bound into n1 as it stands and compared whole, last newline included, once the version is
// restored. Later checks lean on its shape: two body rows in the table, the label "Door unlocked"
// in the flowchart, and 17 lines, 13 of them not blank, which is what lets the comparison show
// more than 10 added lines. Changing the text means checking those numbers again.
constexpr const char* kNodeContent =
    "The interlock holds the chamber door while the pressure decays towards the set point:\n"
    "\n"
    "$$\n"
    "P(t) = P_0 \\, e^{-t/\\tau}\n"
    "$$\n"
    "\n"
    "| Gauge | Range | Interlock limit |\n"
    "|---|---|---|\n"
    "| Pirani | 760 to 1e-3 Torr | 5 Torr |\n"
    "| Cold cathode | 1e-2 to 1e-9 Torr | 2e-6 Torr |\n"
    "\n"
    "```mermaid\n"
    "flowchart LR\n"
    "  A[Vent] --> B[Rough pump] --> C[Turbo] --> D[Door unlocked]\n"
    "```\n"
    "\n"
    "<script>window.__ran = true</script>\n";

// Shared ground for the three tests: direct access to the store through the core's own command,
// and scripts run in the page. The order is seed_space(), then the test's further rows, then
// open_window(), so that the page starts with the data already there. Anything a test sets on the
// page's window object has to come after open_window(), because that reloads the page.
class KnowledgeWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
  // Empty until seed_space() fills it. The same id serves as the organization's id and the user's
  // id, so it is bound wherever a row wants org_id, uploaded_by, added_by or created_by.
  std::string me;

  // The body is run as a function body, so a script needs its own return to hand a value back. A
  // script error is recorded as a failure but does not stop the test; callers that can't go on
  // without the result wrap the call in ASSERT_EQ.
  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  // Returns the outcome instead of asserting, so the caller can choose ASSERT or EXPECT and add
  // the page's text to the message. Steps that render diagrams or run a check pass 40 seconds in
  // place of the default 20.
  bool wait_for(WebKitWebView* view, const std::string& condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return wait_for_script(view, condition, limit);
  }
  // Goes through the db_execute command, not a second connection. The method "run" is for
  // statements that change rows; reading needs "all", which value() passes. A refused statement is
  // reported together with its SQL, and the test carries on.
  Json sql(const std::string& statement, const Json& params = Json::array(), const char* method = "run") {
    Answer answer = call_sync(fx.core(), "db_execute", Json{{"args", {{"sql", statement}, {"params", params}, {"method", method}}}});
    EXPECT_TRUE(answer.ok) << answer.value.dump() << "\n" << statement;
    return answer.value["rows"];
  }
  // The first column of the first row. A statement that finds no row makes at(0) throw, which
  // fails the test at that point, so use it for counts and for rows known to exist.
  Json value(const std::string& statement, const Json& params = Json::array()) { return sql(statement, params, "all").at(0).at(0); }
  // The events are pumped for 400 ms first so that late layout and painting reach the picture.
  // Only the saving is checked; the picture is not compared with anything.
  void snapshot(WebKitWebView* view, const std::string& name) {
    pump_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/" + name));
  }

  // The personal space's rows and a machine, as every start after the first finds them.
  void seed_space() {
    // Has to come first: the identity and the inserts below go through the core and the data
    // folder of the prepared fixture.
    fx.prepare();
    me = load_or_create_identity(fx.core(), fx.data_dir()).id;
    const Json id = Json::array({me});
    // The numbered placeholder ?1 is used twice, so one parameter fills both the id and the slug.
    sql("INSERT INTO organizations (id, name, slug, kind) VALUES (?1, 'Fab 2', ?1, 'personal')", id);
    sql("INSERT INTO users (id, org_id, name, email, role) VALUES (?1, ?1, 'Ada', '', 'engineer')", id);
    // The key bw300 ties documents, indexes and slots to this machine in the later tests. The
    // display name is only its label, and the System Index test renames it.
    sql("INSERT INTO equipment_registry (id, org_id, equipment_key, display_name) VALUES ('reg-bw300', ?1, 'bw300', 'Line 3 etcher')", id);
  }

  // The window with its pictures in the light theme, whatever an earlier test left in the page's storage.
  WebKitWebView* open_window() {
    WebKitWebView* view = fx.open_main();
    // The section bar is drawn by the page's script, so its presence shows that the page is
    // running and its storage can be written.
    EXPECT_TRUE(wait_for(view, "return !!document.querySelector('.section-bar');"));
    js(view, "localStorage.setItem('zelt-theme', 'light'); return true;");
    // The theme was written into a page that had already started; the reload makes it start again
    // with the stored value. It also drops whatever had been set on the old window object.
    webkit_web_view_reload(view);
    wait_loaded(view);
    // Being loaded isn't enough: the bar has to be drawn anew before a test can click in it.
    EXPECT_TRUE(wait_for(view, "return !!document.querySelector('.section-bar');"));
    return view;
  }
};

// Builds a script that clicks the section whose whole text equals the label. Dumping the label as
// JSON gives a quoted and escaped string literal, so a quote in it can't end the script early. A
// missing section gives false, which the callers' ASSERT_EQ reports, instead of an error from
// clicking nothing.
std::string open_section(const std::string& label) {
  return "const b = [...document.querySelectorAll('.section-bar .section')].find((b) => b.textContent === " + Json(label).dump() +
         "); if (!b) return false; b.click(); return true;";
}

// One long path in which each stage uses the state left by the one before: the single edit makes
// the single version, the comparison needs the edited text as the current one, and the restore is
// recognised by content that the edit had removed. A stage moved or repeated changes the counts
// checked after it.
TEST_F(KnowledgeWindowTest, ANodeRendersItsTableFormulaAndDiagramInertlyAndComesBackFromItsVersion) {
  seed_space();
  // The values come back on the page: confidence 0.86 as "86%", source manual_entry as the chip
  // "Manual Entry". No filing is given, which is why the path reads "Unfiled".
  sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content, status, confidence, source, added_by) "
      "VALUES ('n1', ?1, 'procedure', 'Chamber door interlock', ?2, 'approved', 0.86, 'manual_entry', ?1)",
      Json::array({me, kNodeContent}));
  sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES ('n2', ?1, 'component', 'Pirani gauge', 'Reads the rough vacuum.')",
      Json::array({me}));
  // The only link of n1, so the page shows "Pirani gauge (requires)" and the panel's heading
  // counts "Related (1)".
  sql("INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) VALUES ('l1', 'n1', 'n2', 'requires')");
  WebKitWebView* view = open_window();
  // Installed after the reload and before the node is opened, so that refusals during its
  // rendering are caught. Each entry keeps the directive and the address, so a failed comparison
  // with the empty list names what was refused.
  js(view,
     "window.__refused = [];"
     "document.addEventListener('securitypolicyviolation', (e) => window.__refused.push(e.violatedDirective + ' ' + e.blockedURI));"
     "return true;");

  // Found by the sidebar's search, opened in its tab.
  ASSERT_EQ(js(view, open_section("Search")), Json(true));
  ASSERT_EQ(js(view, type_into_if_present("document.querySelector('input[aria-label=\"Search everything...\"]')", "interlock")),
            Json(true));
  // The search answers later than the typing, so the first hit is waited for. The panel's text is
  // only fetched when the wait fails.
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.search-hit');")) << js(view, "return document.querySelector('.section-panel').textContent;");
  js(view, "document.querySelector('.search-hit').click(); return true;");
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.node-title')?.textContent === 'Chamber door interlock';"));
  // Table, formula and diagram are asked for in one condition, so the checks below start only when
  // all three stand on the page at once.
  ASSERT_TRUE(wait_for(view,
                       "const c = document.querySelector('.node-markdown');"
                       "return !!c && !!c.querySelector('.md-table table') && !!c.querySelector('.md-math-display .katex')"
                       " && !!c.querySelector('.md-diagram svg');",
                       std::chrono::seconds(40)))
      << js(view, "return document.querySelector('.node-view')?.innerHTML.slice(0, 2000);");
  // Only body rows are counted: the heading line of the Markdown table belongs to the head and the
  // dashes make no row, which leaves Pirani and Cold cathode.
  EXPECT_EQ(js(view, "return document.querySelectorAll('.node-markdown tbody tr').length;"), Json(2));
  EXPECT_EQ(js(view, "return document.querySelector('.node-markdown .md-diagram svg').textContent.includes('Door unlocked');"), Json(true));
  // The script line is text on the page, never run.
  EXPECT_EQ(js(view, "return document.querySelector('.node-markdown').textContent.includes('<script>window.__ran = true</script>');"), Json(true));
  // The text check above would still pass if a script element had been made as well, so the
  // elements are counted separately, and the flag below shows that the line had no effect.
  EXPECT_EQ(js(view, "return document.querySelectorAll('.node-markdown script').length;"), Json(0));
  // The comparison is made in the page because undefined has no JSON form to send back; the test
  // gets a plain true or false.
  EXPECT_EQ(js(view, "return window.__ran === undefined;"), Json(true));
  EXPECT_EQ(js(view, "return window.__refused;"), Json::array());
  // The whole list is compared, so a further chip, for the status say, would fail here as well as
  // a missing one.
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('.node-chip')].map((c) => c.textContent);"),
            Json::array({"Manual Entry"}));
  EXPECT_EQ(js(view, "return document.querySelector('.node-related').textContent;"), Json("Pirani gauge (requires)"));
  EXPECT_EQ(js(view, "return document.querySelector('.node-filing-path').textContent;"), Json("Unfiled"));
  snapshot(view, "knowledge-node.png");

  // Ctrl+I shows the node's properties at the right.
  js(view, "window.dispatchEvent(new KeyboardEvent('keydown', { key: 'i', code: 'KeyI', ctrlKey: true, bubbles: true })); return true;");
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('aside[aria-label=\"Properties panel\"] .prop-confidence');"))
      << js(view, "return document.querySelector('.property-panel')?.textContent ?? 'no panel';");
  EXPECT_EQ(js(view, "return document.querySelector('.prop-confidence').textContent;"), Json("86%"));
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('.property-panel .details-section h4')].map((h) => h.textContent);"),
            Json::array({"Confidence", "Related (1)"}));
  snapshot(view, "knowledge-node-properties.png");
  // The same keys close the panel again, and the wait below makes sure it is gone before the node
  // is edited.
  js(view, "window.dispatchEvent(new KeyboardEvent('keydown', { key: 'i', code: 'KeyI', ctrlKey: true, bubbles: true })); return true;");
  ASSERT_TRUE(wait_for(view, "return !document.querySelector('.property-panel');"));

  // One edit: the node as it was is kept first.
  ASSERT_EQ(js(view, click_button_if_enabled("Edit", "document.querySelector('.node-actions')")), Json(true));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.node-editor textarea');"));
  // The typed text has to replace the old content, not join it: the wait after Save asks for
  // exactly this sentence.
  ASSERT_EQ(js(view, type_into_if_present("document.querySelector('.node-editor textarea')", "The interlock holds the door until 5 Torr.")),
            Json(true));
  ASSERT_EQ(js(view, click_button_if_enabled("Save", "document.querySelector('.node-editor')")), Json(true));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.node-markdown')?.textContent === 'The interlock holds the door until 5 Torr.';"));
  // The page could show the new text before it is stored, so the row itself is read too.
  EXPECT_EQ(value("SELECT content FROM kb_nodes WHERE id = 'n1'"), Json("The interlock holds the door until 5 Torr."));
  // One save gives exactly one kept version, marked with the reason "user".
  EXPECT_EQ(value("SELECT count(*) FROM versions WHERE table_name = 'kb_nodes' AND record_id = 'n1' AND reason = 'user'"), Json(1));

  // The Versions dialog compares the content before the edit with the text now.
  ASSERT_EQ(js(view, click_button_if_enabled("Versions", "document.querySelector('.node-actions')")), Json(true));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.versions-entry');"))
      << js(view, "return document.querySelector('.versions-dialog')?.textContent;");
  EXPECT_EQ(js(view, "return document.querySelector('.versions-dialog h2').textContent;"), Json("Versions of Chamber door interlock"));
  EXPECT_EQ(js(view, "return document.querySelector('.versions-where').textContent.startsWith('on this laptop, ');"), Json(true));
  js(view, "document.querySelector('.versions-entry').click(); return true;");
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.versions-diff');"));
  // The comparison reads from the present text to the old one, the way a restore would change it.
  // The edited sentence therefore counts as removed and the lines of the first content as added.
  EXPECT_EQ(js(view, "return document.querySelector('.versions-line.removed .versions-text').textContent;"),
            Json("The interlock holds the door until 5 Torr."));
  // A lower bound, not an exact count, so the check doesn't hang on how blank lines are treated.
  EXPECT_EQ(js(view, "return document.querySelectorAll('.versions-line.added').length > 10;"), Json(true));
  snapshot(view, "knowledge-node-versions.png");

  // Restored after the question: the dialog closes and the tab shows the content again.
  ASSERT_EQ(js(view, click_button_if_enabled("Restore this version", "document.querySelector('.versions-dialog')")), Json(true));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.confirm-dialog');"));
  ASSERT_EQ(js(view, click_button_if_enabled("Restore", "document.querySelector('.confirm-dialog')")), Json(true));
  // The edited sentence holds no table, so a table in the tab can only come from the restored
  // content. Waiting for the dialog to go alone would not show that the tab had been drawn again.
  ASSERT_TRUE(wait_for(view, "return !document.querySelector('.versions-dialog') && !!document.querySelector('.node-markdown .md-table');",
                       std::chrono::seconds(40)));
  EXPECT_EQ(value("SELECT content FROM kb_nodes WHERE id = 'n1'"), Json(kNodeContent));

  // View in Graph opens the graph's tab.
  ASSERT_EQ(js(view, click_button_if_enabled("View in Graph")), Json(true));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.tab.active .tab-title')?.textContent === 'Knowledge Graph';"));
  // The listener has been on the same page since before the node was opened, so this second look
  // also covers the edit, the Versions dialog, the restore and the opening of the graph's tab.
  EXPECT_EQ(js(view, "return window.__refused;"), Json::array());
}

TEST_F(KnowledgeWindowTest, AMachinesSystemIndexUnfoldsFromTheSidebarAndASectionIsPinned) {
  seed_space();
  const Json id = Json::array({me});
  // The root of the machine's index. Its three "##" headings become the three pins checked below,
  // and pinned_sections is a JSON list kept as text, here with Identity pinned from the start.
  sql("INSERT INTO knowledge_indexes (id, org_id, equipment_key, index_key, parent_key, title, display_name, content_md, pinned_sections, version) "
      "VALUES ('root3', ?1, 'bw300', 'root', NULL, 'Line 3 etcher', 'Line 3 etcher', ?2, '[\"Identity\"]', 3)",
      Json::array({me,
                   "## Identity\nA two-chamber conductor etcher on line 3, installed 2021.\n\n"
                   "## Vacuum\nEach chamber has a turbo pump backed by a shared dry pump. See [[index:vacuum]].\n\n"
                   "## Known issues\n- E-104 after a weekend idle: the roughing valve sticks.\n- Helium leak alarm on chuck 2."}));
  // An area hung below the root by its parent_key. The stale flag of 1 is what the page shows as
  // "may lag", and the text about two turbo pumps is looked for once the area is unfolded.
  sql("INSERT INTO knowledge_indexes (id, org_id, equipment_key, index_key, parent_key, title, display_name, content_md, stale) "
      "VALUES ('area3', ?1, 'bw300', 'area:vacuum', 'root', 'Vacuum', '', '## Pumps\nTwo turbo pumps, one dry pump.', 1)",
      id);
  WebKitWebView* view = open_window();

  ASSERT_EQ(js(view, open_section("Knowledge")), Json(true));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.index-row');")) << js(view, "return document.querySelector('.section-panel').textContent;");
  js(view, "document.querySelector('.index-row').click(); return true;");
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.index-card.open .index-pin');"))
      << js(view, "return document.querySelector('.main-view')?.textContent;");
  EXPECT_EQ(js(view, "return document.querySelector('.index-view-header h2').textContent;"), Json("System Index"));
  EXPECT_EQ(js(view, "return document.querySelector('.index-card-name').textContent;"), Json("Line 3 etcher"));
  // The child selector takes only the pins in the card's own body, not any that an area nested
  // deeper might have. A star is added to the pressed ones, so one comparison covers order, names
  // and state: "Identity*" is pinned, the others are not.
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('.index-card.open .index-card-body > .index-row-content .index-pin')]"
                     ".map((p) => p.textContent + (p.getAttribute('aria-pressed') === 'true' ? '*' : ''));"),
            Json::array({"Identity*", "Vacuum", "Known issues"}));
  EXPECT_EQ(js(view, "return document.querySelector('.index-area .index-badge').textContent;"), Json("may lag"));

  js(view, "[...document.querySelectorAll('.index-pin')].find((p) => p.textContent === 'Known issues').click(); return true;");
  // Identity was pinned already, so two pinned sections mean that the click added one and left the
  // first alone.
  ASSERT_TRUE(wait_for(view, "return [...document.querySelectorAll('.index-pin.pinned')].length === 2;"));
  // The column is parsed before comparing, so spacing in the stored text doesn't matter, but the
  // order does: the new pin comes after the old one.
  EXPECT_EQ(Json::parse(value("SELECT pinned_sections FROM knowledge_indexes WHERE id = 'root3'").get<std::string>()),
            Json::array({"Identity", "Known issues"}));
  // Unfolding is waited for by the area's own words, since its header is on the page before the
  // click.
  js(view, "document.querySelector('.index-area-header').click(); return true;");
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.index-area')?.textContent.includes('Two turbo pumps');"));
  snapshot(view, "system-index.png");

  ASSERT_EQ(js(view, click_button_if_enabled("Rename this machine")), Json(true));
  ASSERT_EQ(js(view, type_into_if_present("document.querySelector('.index-rename input')", "Etcher 3")), Json(true));
  // Looked for inside the rename form only, so another Save on the page can't be pressed by
  // mistake.
  ASSERT_EQ(js(view, click_button_if_enabled("Save", "document.querySelector('.index-rename')")), Json(true));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.index-card-name')?.textContent === 'Etcher 3';"));
  // The new name is read from the machine's registry row, not from the index row, which was seeded
  // with a display name of its own.
  EXPECT_EQ(value("SELECT display_name FROM equipment_registry WHERE equipment_key = 'bw300'"), Json("Etcher 3"));
}

// Seeds one set of rows for each part of the page, then works through the parts in turn. The
// expected counts cover the whole store, so a row added for one part can change what another
// shows.
TEST_F(KnowledgeWindowTest, TheKnowledgeQualityPageListsFailedLookupsMakesQuestionsAndClearsTheList) {
  seed_space();
  const Json id = Json::array({me});
  sql("INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by, equipment_key) "
      "VALUES ('d1', ?1, 'manual.pdf', 'Etcher manual.pdf', 'application/pdf', '/d/manual.pdf', 1, ?1, 'bw300')",
      id);
  // The only nodes seeded here as approved, and the page is expected to make two test questions.
  // The shorter nodes below, which name no status, must not raise that number.
  sql("INSERT INTO kb_nodes (id, org_id, document_id, node_type, title, content, status, confidence, verified_by_user) VALUES "
      "('k1', ?1, 'd1', 'fact', 'Roughing valve', 'The roughing valve sticks after a weekend idle when the purge gas stays off. "
      "Cycle it three times before the first pump-down.', 'approved', 0.9, 1),"
      "('k2', ?1, 'd1', 'procedure', 'Helium leak check', 'Close the foreline and spray helium around each chamber seal while the "
      "detector reads the turbo exhaust.', 'approved', 0.8, 0)",
      id);
  // Each row is tool, kind, what was asked and the message, oldest first. The two
  // get_kb_node_detail rows give "Knowledge by name 2" in the counts; the other three tools have
  // one each.
  const char* misses[][4] = {
      {"get_kb_node_detail", "miss", "roughing valve part number", "No KB node found"},
      {"search_kb", "empty", "helium detector calibration", ""},
      {"get_index_area", "miss", "gas box", "No area named gas box"},
      {"search_materials", "error", "chamber seasoning recipe", "The search timed out"},
      {"get_kb_node_detail", "miss", "ESC chuck 2 seal", "No KB node found"},
  };
  // A link between two machines, a pump filed under a defect topic, a contradicted expert statement, and closed cases.
  sql("INSERT INTO equipment_registry (id, org_id, equipment_key, display_name) VALUES ('reg-bw400', ?1, 'bw400', 'Line 4 etcher')", id);
  sql("INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by, equipment_key) "
      "VALUES ('d4', ?1, 'line4.pdf', 'Line 4 manual.pdf', 'application/pdf', '/d/line4.pdf', 1, ?1, 'bw400')",
      id);
  // The two pumps share a title but belong to documents of different machines: p3 to bw300 through
  // d1, p4 to bw400 through d4.
  sql("INSERT INTO kb_nodes (id, org_id, document_id, node_type, title, content) VALUES "
      "('p3', ?1, 'd1', 'component', 'Dry pump', 'Backs both turbo pumps.'),"
      "('p4', ?1, 'd4', 'component', 'Dry pump', 'Backs the single turbo pump.'),"
      "('e3', ?1, 'd1', 'error_code', 'E-104 roughing timeout', 'Roughing did not reach 1 Torr in time.')",
      id);
  // Each link leads to one proposal of the link check: x1, between the two pumps, is to be
  // removed, and x2, an error code as part of a pump, is to become a related link.
  sql("INSERT INTO kb_links (id, source_node_id, target_node_id, link_type, origin) VALUES "
      "('x1', 'p3', 'p4', 'related', 'consolidation'), ('x2', 'e3', 'p3', 'part_of', 'extraction')");
  // Particles lies under Process and defects through its parent_id, which gives the path "Process
  // and defects > Particles" in the filing check.
  sql("INSERT INTO spine_slots (id, org_id, equipment_key, parent_id, title, kind, origin, coverage) VALUES "
      "('s-proc', ?1, 'bw300', NULL, 'Process and defects', 'domain', 'prior', 'empty'),"
      "('s-part', ?1, 'bw300', 's-proc', 'Particles', 'subsystem', 'prior', 'empty')",
      id);
  sql("UPDATE kb_nodes SET spine_slot_id = 's-part' WHERE id = 'p3'");
  // The metadata is one JSON text split over several raw literals that the compiler joins, so each
  // piece has to end where the next goes on. The statement says 6 months and its evidence 12, with
  // the status already set to contradicted.
  sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content, source, metadata) VALUES ('st1', ?1, 'expert_statement', "
      "'The roughing valve needs a new seal every 6 months', 'The roughing valve needs a new seal every 6 months.', 'manual_entry', ?2)",
      Json::array({me, R"({"origin":"expert_statement","person":"Ben Ortiz","stated_on":"2026-02-10","confidence":"high",)"
                       R"("equipment_key":"bw300","status":"contradicted","kept_over":[],"evidence":[{"document_id":"d1",)"
                       R"("document":"Etcher manual.pdf","verdict":"contradicts","text":"Replace the roughing valve seal every 12 months.",)"
                       R"("at":"2026-03-01T00:00:00.000Z","note_id":null}]})"}));
  // In each of the four cases the confirmed H1 had a confidence of 0.7, which falls in the band
  // from 60 to 80 % and gives "4 of 4 right (100 %)". H2, at 0.25, lies outside that band.
  for (int i = 0; i < 4; ++i)
    sql("INSERT INTO investigations (id, org_id, title, status, outcome, created_by, calibration) VALUES (?1, ?2, ?3, 'concluded', 'confirmed', ?2, ?4)",
        Json::array({"case" + std::to_string(i), me, "Closed case " + std::to_string(i),
                     R"({"at":"2026-04-01T00:00:00.000Z","outcome":"confirmed","confirmed":"H1","rankings":[],"hypotheses":[)"
                     R"({"id":"H1","claim":"a","confidence":0.7,"rank":1},{"id":"H2","claim":"b","confidence":0.25,"rank":2}]})"}));
  // Serves as both the number in the id and the age. The braced list is evaluated from left to
  // right, so the id takes the value before it is raised: the first row is m0 at 60 minutes ago,
  // the last m4 at 56. The distinct times make the order on the page certain.
  int minute = 0;
  for (const auto& m : misses)
    sql("INSERT INTO lookup_misses (id, org_id, tool, kind, asked, message, created_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, NULLIF(?6, ''), strftime('%Y-%m-%dT%H:%M:%fZ', 'now', ?7))",
        Json::array({"m" + std::to_string(minute), me, m[0], m[1], m[2], m[3], "-" + std::to_string(60 - minute++) + " minutes"}));
  WebKitWebView* view = open_window();

  js(view, "document.querySelector('.titlebar button[title=\"Settings\"]').click(); return true;");
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.settings-nav-item');"));
  ASSERT_EQ(js(view, click_button_if_enabled("Knowledge quality", "document.querySelector('.settings-nav')")), Json(true));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.quality-misses li');"))
      << js(view, "return document.querySelector('.settings-page')?.textContent;");
  EXPECT_EQ(js(view, "return document.querySelector('.settings-page-head h2').textContent;"), Json("Knowledge quality"));
  EXPECT_EQ(js(view, "return document.querySelector('.quality-counts').textContent;"),
            Json("Knowledge by name 2, System Index area 1, Knowledge search 1, Search of documents and cases 1"));
  // Newest first, so the reverse of the order in which the rows were seeded.
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('.quality-misses .quality-asked')].map((a) => a.textContent);"),
            Json::array({"ESC chuck 2 seal", "chamber seasoning recipe", "gas box", "helium detector calibration", "roughing valve part number"}));
  // Shows that the questions counted next come from the button and weren't there before.
  EXPECT_EQ(js(view, "return document.querySelector('[aria-label=\"Retrieval check\"]').textContent.includes('No test questions yet.');"), Json(true));

  ASSERT_EQ(js(view, click_button_if_enabled("Make test questions")), Json(true));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('[aria-label=\"Retrieval check\"]').textContent.includes('2 test questions.');"))
      << js(view, "return document.querySelector('.settings-page').textContent;");
  ASSERT_EQ(js(view, click_button_if_enabled("Run check")), Json(true));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.quality-run-result');", std::chrono::seconds(40)));
  // Only the start of the line is checked, so the test doesn't depend on how many questions the
  // search answers.
  EXPECT_EQ(js(view, "return document.querySelector('.quality-run-result').textContent.startsWith('Found in the top 5: ');"), Json(true));
  ASSERT_EQ(js(view, click_button_if_enabled("Check links")), Json(true));
  ASSERT_EQ(js(view, click_button_if_enabled("Check filings")), Json(true));
  // Both checks were started one after the other; three boxes mean both have answered, two
  // proposals for the links and one for the filing.
  ASSERT_TRUE(wait_for(view, "return document.querySelectorAll('.quality-ticks input').length === 3;"))
      << js(view, "return document.querySelector('.settings-page').textContent;");
  // Text and tick are compared together: changing a link's type is offered already ticked, while
  // removing a link is left for the user to tick.
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('[aria-label=\"Link check\"] .quality-ticks li')].map((l) => [l.querySelector('input').checked, l.querySelector('.quality-tick-text').textContent]);"),
            Json::array({Json::array({true, "\"E-104 roughing timeout\" part of \"Dry pump\" becomes \"E-104 roughing timeout\" related \"Dry pump\""}),
                         Json::array({false, "\"Dry pump\" related \"Dry pump\": remove"})}));
  EXPECT_EQ(js(view, "return document.querySelector('[aria-label=\"Filing check\"] .quality-tick-text').textContent;"),
            Json("\"Dry pump\" (component) under Process and defects > Particles"));
  // textContent runs the table's cells together, which is why no space stands between the band and
  // its result.
  EXPECT_EQ(js(view, "return document.querySelector('.quality-table').textContent.includes('60 to 80 %4 of 4 right (100 %)');"), Json(true));
  // The closing full stop shows that the claim is taken from the node's content; the title was
  // seeded without one.
  EXPECT_EQ(js(view, "return document.querySelector('.quality-claim').textContent;"), Json("\"The roughing valve needs a new seal every 6 months.\""));
  // The page is pictured in three parts, each scrolled into place first; snapshot() then waits
  // long enough for the scroll to be painted.
  js(view, "document.querySelector('.settings-page').scrollTop = 0; return true;");
  snapshot(view, "knowledge-quality-top.png");
  js(view, "document.querySelector('[aria-label=\"Link check\"] .settings-actions').scrollIntoView({ block: 'start' }); return true;");
  snapshot(view, "knowledge-quality-checks.png");
  js(view, "document.querySelector('[aria-label=\"Failed lookups\"]').scrollIntoView({ block: 'start' }); return true;");
  snapshot(view, "knowledge-quality.png");

  // The filing proposal applied: the pump is out of the defect topic, kept in Versions first.
  ASSERT_EQ(js(view, click_button_if_enabled("Unfile 1")), Json(true));
  ASSERT_TRUE(wait_for(view, "return document.body.textContent.includes('Everything filed fits where it is.');"));
  // SQL NULL arrives as JSON null. The row has to be there still for value() to read it, so this
  // also shows that the pump was unfiled and not deleted.
  EXPECT_EQ(value("SELECT spine_slot_id FROM kb_nodes WHERE id = 'p3'"), Json(nullptr));
  EXPECT_EQ(value("SELECT count(*) FROM versions WHERE table_name = 'kb_nodes' AND record_id = 'p3'"), Json(1));

  ASSERT_EQ(js(view, click_button_if_enabled("Clear the list")), Json(true));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('[aria-label=\"Failed lookups\"]').textContent.includes('None recorded.');"));
  // The page's "None recorded." could come from its own state, so the table is counted as well.
  EXPECT_EQ(value("SELECT count(*) FROM lookup_misses"), Json(0));
}

}  // namespace
}  // namespace zelt::testing
