// The sidebar and the views at 1440×900, 1000×700 and the smallest window,
// 900×600, with the sidebar, the chat and the properties panel open, in a
// team space of a long name whose machine has long part titles, counts and a
// document with three open questions. In every section no label wraps into
// several rows (knowledge titles and machine names into more than two), a cut
// label has its whole text as a tooltip, the counts keep one column that
// holds only counts, nothing sticks out of the sidebar and it never scrolls
// sideways. A case opened with the properties panel open folds the empty
// panel and keeps its title on two lines at most, as the node and the
// document views do, beside their properties while the view keeps 480 px
// there and with the properties folded to their switch otherwise. Each is
// kept as a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "commands/identity.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "shell/support/page_value.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/window_sizes.h"

namespace zelt::testing {
namespace {

namespace fs = std::filesystem;

// Serves as the organization's id and its slug, as the space in the membership row and as the
// folder name under "workspace", so the seeded rows and files meet on this one value.
constexpr const char* kTeam = "team-etch-line-3";
// The switcher's menu entry and the name it shows afterwards are compared with this whole text, so
// a change here needs no change in the test's scripts.
constexpr const char* kTeamName = "Etch and deposition cluster, building 2, line 3 maintenance";
// Long enough to press a title over its two lines. The case is found in the list by this text, and
// its view's title must carry the same text as its tooltip.
constexpr const char* kCaseTitle = "Chamber pressure overshoots during pump-down after every preventive maintenance";

// What is wrong with the sidebar as drawn: labels over several rows, cut
// labels or field hints without their text as a tooltip, controls sticking out, sideways
// scrolling, a section bar of several rows, counts out of their column.
constexpr const char* kSidebarProblems = R"JS(
  const sidebar = document.querySelector('.sidebar');
  const box = sidebar.getBoundingClientRect();
  const rows = (el) => {
    const range = document.createRange();
    range.selectNodeContents(el);
    return new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top))).size;
  };
  const shown = (el) => el.offsetParent !== null && el.getBoundingClientRect().width > 0;
  const problems = [];
  const labels = '.section-label, .space-switcher-name, .panel-heading, .tree-slot-title, .tree-node-title, .index-row-name,'
    + ' .ws-row-name, .tree-count, .count-chip, .sidebar-group-heading, .machine-tree-machine, .sidebar-subheading, .document-row-name,'
    + ' .case-row-title, .case-row-hypothesis';
  // Knowledge titles and machine names take up to two rows; every other label one.
  const twoRows = '.tree-slot-title, .tree-node-title, .index-row-name, .machine-tree-machine';
  for (const el of sidebar.querySelectorAll(labels)) {
    if (!shown(el)) continue;
    const text = el.textContent.trim();
    if (el.matches(twoRows)) {
      const lines = el.matches('.tree-node-title') ? el.querySelector('.tree-title-lines') ?? el : el;
      const height = Math.round(lines.getBoundingClientRect().height / parseFloat(getComputedStyle(lines).lineHeight));
      if (height > 2) problems.push('more than two rows: ' + text);
      if (lines.scrollHeight > lines.clientHeight + 1 && !(el.getAttribute('title') || el.closest('[title]')?.getAttribute('title') || '').includes(text))
        problems.push('cut without its tooltip: ' + text);
    } else if (rows(el) > 1) problems.push('wraps: ' + text);
    const tip = el.getAttribute('title') || el.closest('[title]')?.getAttribute('title') || '';
    if (el.scrollWidth > el.clientWidth + 1 && !tip.includes(text)) problems.push('cut without its tooltip: ' + text);
  }
  const pen = document.createElement('canvas').getContext('2d');
  for (const field of sidebar.querySelectorAll('input')) {
    if (!shown(field) || !field.placeholder) continue;
    const style = getComputedStyle(field);
    pen.font = style.font;
    const room = field.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    if (pen.measureText(field.placeholder).width > room + 1 && field.title !== field.placeholder) problems.push('cut hint without its tooltip: ' + field.placeholder);
  }
  for (const control of sidebar.querySelectorAll('button, input')) {
    const r = control.getBoundingClientRect();
    if (!shown(control) || getComputedStyle(control).visibility === 'hidden') continue;
    if (r.right > box.right + 0.5 || r.left < box.left - 0.5) problems.push('sticks out: ' + (control.getAttribute('aria-label') || control.textContent.trim()));
  }
  const panel = sidebar.querySelector('.section-panel');
  if (panel.scrollWidth > panel.clientWidth + 1) problems.push('scrolls sideways');
  const bar = new Set([...sidebar.querySelectorAll('.section-bar .section')].map((b) => Math.round(b.getBoundingClientRect().top)));
  if (bar.size !== 1) problems.push('section bar in ' + bar.size + ' rows');
  const counts = new Set([...sidebar.querySelectorAll('.tree-count')].filter(shown).map((c) => Math.round(c.getBoundingClientRect().right)));
  if (counts.size > 1) problems.push('counts in ' + counts.size + ' columns');
  for (const c of sidebar.querySelectorAll('.tree-count')) {
    if (shown(c) && !/^(\d+|0 docs)$/.test(c.textContent.trim())) problems.push('not a count in the count column: ' + c.textContent.trim());
  }
  return problems;
)JS";

// The rows a view's title shows (its height over its line height), its width and its tooltip.
constexpr const char* kTitleRows = R"JS(
  const title = document.querySelector('[data-stage-layer="main"] .view-title');
  if (!title) return null;
  const box = title.getBoundingClientRect();
  return { rows: Math.round(box.height / parseFloat(getComputedStyle(title).lineHeight)), width: Math.round(box.width), tip: title.title };
)JS";

// Whether the properties panel is beside the view exactly when the view keeps 480 px there (the panel 300 px, at most 45 %).
constexpr const char* kPropertiesBesideWhenRoom = R"JS(
  const stage = document.querySelector('.main-stage').getBoundingClientRect().width;
  const room = stage - Math.min(300, stage * 0.45) >= 480;
  return !!document.querySelector('.main-stage .property-panel:not(.over)') === room;
)JS";

// Seeds one team space through the database command and the workspace folder, then lets the test
// drive the real window with scripts run in the page. The counts the test waits for (two files,
// four parts, six once unfolded, three questions) all come from seed(), so a row added there
// changes them.
class NarrowWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
  // Empty until seed() reads the identity; the user, the membership, the document and the case are
  // all bound to it.
  std::string me;

  // Runs one writing statement through the same command the other window tests use. ASSERT_TRUE
  // needs a void function and returns from this helper alone: after a refused statement seed()
  // goes on with the next one, and the test is already marked as failed.
  void sql(const std::string& statement, const Json& params) {
    Answer answer = call_sync(fx.core(), "db_execute", Json{{"args", {{"sql", statement}, {"params", params}, {"method", "run"}}}});
    ASSERT_TRUE(answer.ok) << answer.value.dump();
  }

  // The team space, its machine with long part titles and filed knowledge, a document with three open questions, a case.
  void seed() {
    // The identity comes before the rows because they bind its id: the person at this computer has
    // to be the owner in space_members.
    fx.prepare();
    me = load_or_create_identity(fx.core(), fx.data_dir()).id;
    sql("INSERT INTO organizations (id, name, slug, kind) VALUES (?, ?, ?, 'team')", Json::array({kTeam, kTeamName, kTeam}));
    sql("INSERT INTO users (id, org_id, name, email, role) VALUES (?, ?, 'Me', '', 'engineer')", Json::array({me, kTeam}));
    sql("INSERT INTO space_members (space_id, user_id, role, display_name, status) VALUES (?, ?, 'owner', 'Me', 'active')", Json::array({kTeam, me}));
    sql("INSERT INTO equipment_registry (id, org_id, equipment_key, display_name) VALUES ('reg-kiyo', ?, 'kiyo-f', ?)",
        Json::array({kTeam, "Conductor etch chamber, Kiyo F series, bay 4 west"}));
    // The columns are id, parent, title, kind and origin. Four parts have an empty parent and
    // stand at the top of the machine; "turbo" and "throttle" hang under "vac". The tree therefore
    // shows 4 parts while folded and 4 + 2 = 6 once "vac" is open.
    const char* slots[][5] = {
        {"vac", "", "Vacuum, pumping and chamber pressure control", "domain", "document"},
        {"rf", "", "Radio frequency generation, matching and power delivery", "domain", "document"},
        {"gas", "", "Process gas delivery and abatement", "domain", "prior"},
        {"esc", "", "Electrostatic chuck, helium backside cooling and wafer clamping", "domain", "document"},
        {"turbo", "vac", "Turbomolecular pump and its controller", "component", "document"},
        {"throttle", "vac", "Throttle valve and pressure control loop", "component", "document"},
    };
    // Becomes sort_order, counted up once per row: "vac" gets 0 and "throttle" 5. "vac" has to
    // stay first, since the test unfolds the first fold and expects its two children.
    int order = 0;
    // An empty parent is turned into SQL NULL, because an empty string would be a parent id that
    // no row has. "esc" alone is stored as verified, the others as partial.
    for (const auto& s : slots)
      sql("INSERT INTO spine_slots (id, org_id, equipment_key, parent_id, title, kind, origin, coverage, sort_order) VALUES (?, ?, 'kiyo-f', ?, ?, ?, ?, ?, ?)",
          Json::array({s[0], kTeam, *s[1] ? Json(s[1]) : Json(nullptr), s[2], s[3], s[4], std::string(s[0]) == "esc" ? "verified" : "partial", order++}));
    // The columns are id, part and title. "turbo" has two nodes, which is what lets the test wait
    // for at least two after unfolding that part; "gas" has none, so a part without knowledge is
    // drawn too.
    const char* nodes[][3] = {
        {"n1", "turbo", "Turbo pump bearing replacement interval and the noise it makes before it fails"},
        {"n2", "turbo", "Turbo controller error E-07 after a power dip"},
        {"n3", "throttle", "Throttle valve hunting at low chamber pressure"},
        {"n4", "rf", "Reflected power above 5 % at ignition"},
        {"n5", "esc", "Helium leak rate limit for a clamped wafer"},
    };
    // The title is bound before the part, the other way round from the table above, because the
    // statement names spine_slot_id last.
    for (const auto& n : nodes)
      sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content, status, confidence, spine_slot_id) VALUES (?, ?, 'fact', ?, 'Seen on the line.', 'approved', 0.9, ?)",
          Json::array({n[0], kTeam, n[2], n[1]}));
    // The structure map is bound as text, put together from two adjacent raw strings that form one
    // JSON value. Its three clarify_questions carry no answer, and the document's chip is later
    // expected to read "3 open".
    sql("INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by, equipment_key, status, structure_map) "
        "VALUES ('d1', ?1, 'manual.pdf', 'Kiyo F series service manual, chapter 7, vacuum system maintenance.pdf', 'application/pdf', '/d/manual.pdf', 1, ?2, 'kiyo-f', 'active', ?3)",
        Json::array({kTeam, me,
                     R"({"sections": [], "clarify_questions": [{"id": "a", "question": "Which turbo pump does your chamber use?"},)"
                     R"( {"id": "b", "question": "Is the throttle valve the pendulum type?"}, {"id": "c", "question": "Which gauge reads the chamber?"}]})"}));
    // SQLite works out both times as the row is written, created a day ago and updated now, so the
    // case stays equally recent whenever the test runs. The hypothesis is written into the
    // statement, so the three bound values are the space, the title and the person.
    sql("INSERT INTO investigations (id, org_id, title, status, hypothesis, created_by, created_at, updated_at) "
        "VALUES ('case-1', ?, ?, 'active', 'A sticking roughing valve', ?, strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-1 day'), strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))",
        Json::array({kTeam, kCaseTitle, me}));
    // One folder and one file, both with names too long for the sidebar, make the two entries the
    // Workspace list is waited on for. create_directories also makes the parents, which the file
    // needs, and the unnamed stream closes at the end of its statement, so the file is on disk
    // before the window opens.
    const fs::path folder = fx.data_dir() / "workspace" / kTeam;
    fs::create_directories(folder / "Service reports for the conductor etch chambers of line 3");
    std::ofstream(folder / "Pump-down times after every preventive maintenance since January.md") << "# Pump-down\n";
  }

  // Compares the button's whole text, with the name quoted as a JavaScript string by Json::dump.
  // Returns false when no section has that name, so the caller's ASSERT_TRUE stops there and not
  // at a later wait.
  bool click_section(WebKitWebView* view, const char* name) {
    return page_value(view, "const b = [...document.querySelectorAll('.section-bar .section')].find((s) => s.textContent === " +
                                Json(name).dump() + "); if (!b) return false; b.click(); return true;") == Json(true);
  }
};

// Goes into the team space once, opens all panels, then takes the same walk at each size:
// Workspace, Knowledge, the other sections, a case, a node and a document. A pass has to leave the
// machine tree folded, because the next one starts by counting its four top parts. A failed ASSERT
// ends the whole test, while a failed EXPECT lets the remaining pictures be made.
TEST_F(NarrowWindowTest, TheSidebarFitsItsContentAndViewsKeepTheirTitlesAtEverySize) {
  // The rows and files are in place before the window opens, so its first reading of the data
  // finds them.
  seed();
  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.space-switcher-button');"));
  // The theme is put into the page's local storage, which outlives a reload, and the reload lets
  // the page start with it. The pictures then don't depend on the theme of the computer.
  page_value(view, "localStorage.setItem('zelt-theme', 'light'); return true;");
  webkit_web_view_reload(view);
  wait_loaded(view);
  // Waited for a second time because the reload throws away the document in which the button was
  // first found.
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.space-switcher-button');"));
  // Into the team space through the switcher, as a person goes there.
  page_value(view, "document.querySelector('.space-switcher-button').click(); return true;");
  // The next script clicks what find() returns, and that is undefined until the entry is in the
  // menu, so the click would throw without this wait.
  ASSERT_TRUE(wait_for_script(view, "return [...document.querySelectorAll('.space-menu [role=\"menuitemradio\"]')].some((e) => e.textContent === " +
                                        Json(kTeamName).dump() + ");"));
  page_value(view, "[...document.querySelectorAll('.space-menu [role=\"menuitemradio\"]')].find((e) => e.textContent === " + Json(kTeamName).dump() +
                       ").click(); return true;");
  // The sections show the seeded space only after the switch, so nothing is measured before the
  // switcher carries the team's name.
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.space-switcher-name')?.textContent === " + Json(kTeamName).dump() + ";"));
  ASSERT_TRUE(open_all_panels(view));

  // All the sizes are walked, with no lower limit on the width, since the smallest window is where
  // labels and titles have the least room.
  for (const auto& size : kCheckedSizes) {
    SCOPED_TRACE(size.name);
    ASSERT_TRUE(resize_main(fx, view, size));
    // Half a pixel of slack for fractional layout: a sidebar of 255.6 px passes, one of 255 px
    // doesn't.
    EXPECT_GE(page_value(view, "return document.querySelector('.sidebar').getBoundingClientRect().width;").get<double>(), 255.5);

    // The Workspace section, with the new file's name field open.
    ASSERT_TRUE(click_section(view, "Workspace"));
    ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.ws-list [data-path]').length === 2;"));
    page_value(view, "document.querySelector('button[aria-label=\"New File\"]').click(); return true;");
    // The field has to be there before the check, which also measures inputs: their hint text
    // against their room, and their edges against the sidebar's.
    ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.ws-name-field');"));
    // The script returns a list of sentences, so an empty array means no problem was found and a
    // failure prints what was wrong and with which label.
    EXPECT_EQ(page_value(view, kSidebarProblems), Json::array()) << "Workspace";
    EXPECT_TRUE(save_window_picture(fx, view, std::string("narrow-workspace-") + size.name + ".png"));
    // The event is made to bubble so that a handler on an element around the field gets it as
    // well, as it would get a real key press.
    page_value(view, "document.querySelector('.ws-name-field').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })); return true;");

    // The Knowledge section with the machine's first part unfolded.
    ASSERT_TRUE(click_section(view, "Knowledge"));
    // Four parts means the tree has loaded and "vac" is still folded.
    ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.machine-tree .tree-slot').length === 4;", std::chrono::seconds(30)));
    // Picks the first fold that is closed. With none to find, the click is skipped and the wait
    // for six parts below fails.
    page_value(view, "const f = document.querySelector('.machine-tree .tree-fold[aria-expanded=\"false\"]'); f?.click(); return true;");
    ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.machine-tree .tree-slot').length === 6;"));
    // Index 0 is the fold of "vac", just opened; index 1 is then its first child, "turbo", whose
    // two nodes satisfy the next wait.
    page_value(view, "[...document.querySelectorAll('.machine-tree .tree-fold')][1].click(); return true;");
    ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.machine-tree .tree-node').length >= 2;"));
    EXPECT_EQ(page_value(view, kSidebarProblems), Json::array()) << "Knowledge";
    EXPECT_TRUE(save_window_picture(fx, view, std::string("narrow-knowledge-") + size.name + ".png"));
    // Folded again for the next size.
    page_value(view, "[...document.querySelectorAll('.machine-tree .tree-fold[aria-expanded=\"true\"]')].reverse().forEach((f) => f.click()); return true;");

    // These sections get a fixed time to settle instead of an element to wait for. Documents is
    // measured again below, once its chip has come.
    for (const char* section : {"Troubleshoot", "Documents", "Search"}) {
      ASSERT_TRUE(click_section(view, section));
      pump_for(std::chrono::milliseconds(600));
      EXPECT_EQ(page_value(view, kSidebarProblems), Json::array()) << section;
    }
    // The loop above ended on Search, so the section has to be chosen anew.
    ASSERT_TRUE(click_section(view, "Documents"));
    ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.document-row .count-chip');", std::chrono::seconds(20)));
    EXPECT_EQ(page_value(view, "return document.querySelector('.document-row .count-chip').textContent;"), Json("3 open"));
    EXPECT_EQ(page_value(view, kSidebarProblems), Json::array()) << "Documents";
    EXPECT_TRUE(save_window_picture(fx, view, std::string("narrow-documents-") + size.name + ".png"));

    // A case opened from the list: the empty properties panel folds, the title keeps to two rows.
    ASSERT_TRUE(click_section(view, "Troubleshoot"));
    // Looks for the title inside the button's text, not for an equal text, because a row may show
    // more than the title.
    ASSERT_TRUE(wait_for_script(view, "return [...document.querySelectorAll('.section-panel button')].some((b) => b.textContent.includes(" +
                                          Json(kCaseTitle).dump() + "));"));
    page_value(view, "[...document.querySelectorAll('.section-panel button')].find((b) => b.textContent.includes(" + Json(kCaseTitle).dump() +
                         ")).click(); return true;");
    ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('[data-stage-layer=\"main\"] .case-title .view-title');", std::chrono::seconds(20)));
    // The panels were opened before the loop, so the switch being there and the panel being gone
    // together show that opening the case folded it. This holds at the widest size too.
    EXPECT_EQ(page_value(view, "return !!document.querySelector('button[aria-label=\"Show the inspector\"]');"), Json(true));
    EXPECT_EQ(page_value(view, "return !!document.querySelector('.property-panel');"), Json(false));
    Json title = page_value(view, kTitleRows);
    // Rows are the title's height over its line height, rounded: 48 px at 24 px a line gives 2,
    // while 60 px gives 3 and fails.
    EXPECT_LE(title["rows"].get<int>(), 2) << title.dump();
    // A title clamped to two lines would pass the row check at any width, so its width is held to
    // a minimum as well.
    EXPECT_GE(title["width"].get<int>(), 200) << title.dump();
    EXPECT_EQ(title["tip"], Json(kCaseTitle));
    EXPECT_TRUE(save_window_picture(fx, view, std::string("narrow-case-") + size.name + ".png"));

    // A node beside its properties, opened from the machine tree, and the document beside its own.
    ASSERT_TRUE(click_section(view, "Knowledge"));
    ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.machine-tree .tree-slot').length === 4;"));
    // Takes the first fold whatever its state, which works because the tree was folded again
    // earlier in this pass; on an open "vac" this click would close it.
    page_value(view, "document.querySelector('.machine-tree .tree-fold').click(); return true;");
    ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.machine-tree .tree-slot').length === 6;"));
    page_value(view, "[...document.querySelectorAll('.machine-tree .tree-fold')][1].click(); return true;");
    ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.machine-tree .tree-node-title');"));
    page_value(view, "document.querySelector('.machine-tree .tree-node-title').click(); return true;");
    // The case's title was in the same layer a moment ago, and the title script reads whichever
    // .view-title it finds there. Waiting for the node's own class keeps the old title from being
    // measured.
    ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('[data-stage-layer=\"main\"] .node-title');", std::chrono::seconds(20)));
    // The script compares the panel's presence with the room for it, so both a missing and a
    // surplus panel fail. A stage of 780 px leaves 780 - 300 = 480 and must show the panel beside
    // the view; one of 779 px leaves 479 and must not.
    EXPECT_EQ(page_value(view, kPropertiesBesideWhenRoom), Json(true));
    title = page_value(view, kTitleRows);
    EXPECT_LE(title["rows"].get<int>(), 2) << title.dump();
    EXPECT_TRUE(save_window_picture(fx, view, std::string("narrow-node-") + size.name + ".png"));
    // Reversed so that inner folds are clicked before the ones around them: closing "vac" first
    // could take the fold of "turbo" out of the page and leave it remembered as open. The next
    // size counts on four parts.
    page_value(view, "[...document.querySelectorAll('.machine-tree .tree-fold[aria-expanded=\"true\"]')].reverse().forEach((f) => f.click()); return true;");

    ASSERT_TRUE(click_section(view, "Documents"));
    ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.document-row-open');"));
    page_value(view, "document.querySelector('.document-row-open').click(); return true;");
    // As with the node, the wait is for the document's own title class, so that the measurement
    // below isn't taken from the node's title.
    ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('[data-stage-layer=\"main\"] .document-title');", std::chrono::seconds(20)));
    title = page_value(view, kTitleRows);
    EXPECT_LE(title["rows"].get<int>(), 2) << title.dump();
    EXPECT_TRUE(save_window_picture(fx, view, std::string("narrow-document-") + size.name + ".png"));
  }
}

}  // namespace
}  // namespace zelt::testing
