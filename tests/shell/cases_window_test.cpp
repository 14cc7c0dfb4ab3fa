// Cases in the real window: five cases and an active workflow that renames
// the findings and adds a section, written through the bridge; the
// Troubleshoot list groups them, the open case's tab follows the workflow's
// names and order, and a person edits its header and a finding, ticks a
// step, resolves it as a confirmed fix naming the cause and reopens it. The
// list and the tab are saved as pictures in the build folder.
#include <gtest/gtest.h>

#include "commands/identity.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "shell/support/page_actions.h"
#include "shell/support/shell_fixture.h"
#include "support/build_paths.h"

namespace zelt::testing {
namespace {

// The label turns the findings heading into "Observations", and section_order puts containment
// between the findings and the evidence grid. The two mechanism sections are not in the order
// list; the test expects them directly after the findings.
constexpr const char* kProfile = R"JSON({
  "labels": {"findings": "Observations"},
  "sections": [{"key": "containment", "name": "Containment",
                "purpose": "What was done to protect the customer while the cause is found", "fields": []}],
  "section_order": ["findings", "containment", "evidence_grid", "hypotheses", "diagnostic_steps", "conclusion"]
})JSON";

// Four findings carry links and the fifth has none, which gives the grid its four rows and the
// note about one unlinked finding. The fifth is also the one the test edits, so its place at the
// end of the list matters.
constexpr const char* kFindings = R"JSON([
  {"text": "Overlay error in X grows with idle time: 4 nm after two days, 9 nm after four", "citation": "Overlay SPC chart, lots 4411-4432",
   "fields": {"lot": "4411"}, "uid": "f1", "at": "2026-05-02T08:10:00.000Z",
   "links": [{"hypothesis": "H1", "relation": "supports", "strength": "strong"}, {"hypothesis": "H2", "relation": "neutral", "strength": "weak"}]},
  {"text": "Chuck temperature reads 0.4 C above set point for the first three lots", "citation": "Chuck thermocouple log",
   "uid": "f2", "at": "2026-05-02T08:20:00.000Z",
   "links": [{"hypothesis": "H1", "relation": "supports", "strength": "moderate"}, {"hypothesis": "H3", "relation": "refutes", "strength": "moderate"}]},
  {"text": "Encoder scale cleaned during the last PM, five weeks ago", "citation": "PM record 2026-04-24",
   "uid": "f3", "at": "2026-05-02T08:30:00.000Z", "links": [{"hypothesis": "H2", "relation": "refutes", "strength": "strong"}]},
  {"text": "Reticle stage firmware unchanged since January", "citation": "Software history",
   "uid": "f4", "at": "2026-05-02T08:40:00.000Z", "links": [{"hypothesis": "H3", "relation": "refutes", "strength": "weak"}]},
  {"text": "The first lot after a weekend always goes to rework", "citation": "Shift notes", "uid": "f5", "at": "2026-05-02T08:50:00.000Z"}
])JSON";

// The ids are what the findings' links refer to, and H1 is the one later named as the cause. Its
// causal chain mixes "->" with "→", so both ways of writing an arrow are on the page.
constexpr const char* kHypotheses = R"JSON([
  {"id": "H1", "claim": "The wafer chuck cools while the tool idles and re-heats during the first lots", "confidence": 0.62,
   "mechanism_class": "environmental", "causal_chain": "lamp idle power -> chuck cools → table contracts → overlay shift in X",
   "test": "Log the chuck temperature against overlay for the first lot after idle",
   "assumptions": ["The idle-mode lamp power is the factory default"]},
  {"id": "H2", "claim": "Contamination on the X encoder scale", "confidence": 0.23, "mechanism_class": "material_process",
   "causal_chain": "dust on the scale -> position error"},
  {"id": "H3", "claim": "Stage controller timing after a firmware change", "confidence": 0.08, "mechanism_class": "parameter",
   "causal_chain": "firmware timing"}
])JSON";

// Only the first step has `done`; the other two leave it out and count as open. That gives the
// heading "Diagnostic steps (1/3)", and ticking the second step makes it 2/3.
constexpr const char* kSteps = R"JSON([
  {"step": "Log the chuck temperature for the first three lots after idle", "effort": "30 min", "done": true},
  {"step": "Run a 30-minute warm-up exposure before the first lot", "effort": "1 h"},
  {"step": "Inspect the X encoder scale", "effort": "2 h"}
])JSON";

// The two mechanisms are the count in the expected heading "Mechanism space (2)".
constexpr const char* kMap = R"JSON({
  "mechanisms": [
    {"mechanism_class": "environmental", "description": "The heat balance of the wafer stage changes while the tool idles",
     "knowledge_needs": ["idle-mode lamp power", "chuck thermal time constant"]},
    {"mechanism_class": "material_process", "description": "Contamination on the stage encoder scale", "knowledge_needs": ["PM interval of the scale"]}
  ],
  "mapped_at": "2026-05-02T08:05:00.000Z"
})JSON";

constexpr const char* kGateLog = R"JSON([
  {"id": "g1", "at": "2026-05-02T08:02:00.000Z", "kind": "lookup", "tool": "search_kb", "detail": "The part number of the chuck heater",
   "query": "chuck heater part number"}
])JSON";

// There is no customer here on purpose of the edit below: the test adds that field and then checks
// that these four are stored as before.
constexpr const char* kHeader = R"JSON({"equipment_key": "nxt-1980", "serial": "T3-0412", "subsystem": "wafer stage",
  "symptom_signature": "overlay X drift after idle"})JSON";

// The key has to be the one kProfile gives its added section. The single entry makes the heading
// "Containment (1)".
constexpr const char* kSections = R"JSON({"containment": [{"text": "Lots after an idle weekend are held for an overlay re-measure",
  "at": "2026-05-02T09:00:00.000Z"}]})JSON";

// Tests seed and read the database through the command table with sql() and stored(), and act on
// the page through scripts with js() and wait_for(). Checking both sides shows that an edit made
// in the page has reached the stored case.
class CasesWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;

  // The condition is a function body run again and again until it returns exactly true, so it
  // needs `return` and a real boolean, hence the `!!` before element lookups. A script that fails,
  // for example while the page loads, counts as not yet.
  bool wait_for(WebKitWebView* view, const std::string& condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    return pump_until(
        [&] {
          auto r = run_js(view, condition);
          return r.ok && r.value == Json(true);
        },
        limit);
  }
  // Runs a script once, without waiting. An error is recorded but does not end the test, so steps
  // that later ones depend on wrap the call in ASSERT_EQ.
  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  // Goes through the same db_execute command table entry as other callers, with "run" for writes
  // and "all" for reads. Rows come back as arrays of column values, not as objects.
  Json sql(const std::string& statement, const Json& params, const char* method = "all") {
    Answer answer = call_sync(fx.core(), "db_execute",
                              Json{{"args", {{"sql", statement}, {"params", params}, {"method", method}}}});
    EXPECT_TRUE(answer.ok) << answer.value.dump();
    return answer.value["rows"];
  }
  // The wait gives the page time to settle before the picture. Only the saving is checked: the
  // picture is not compared with another one.
  void snapshot(WebKitWebView* view, const std::string& name) {
    pump_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/" + name));
  }

  // The workflow and the five cases of the personal space, which the page's start has made.
  void seed(const std::string& me) {
    // The identity's id serves as the space's id here and in the cases below, where it is also the
    // creator. The profile is inserted already active, and the page takes it up when it loads
    // again.
    sql("INSERT INTO workflow_profiles (id, org_id, scope, name, profile_json, is_active) VALUES ('service', ?, 'org', 'Field service', ?, 1)",
        Json::array({me, kProfile}), "run");
    // Times are SQL expressions, so each case is as old as its story whenever the test runs.
    auto add = [&](const char* id, const char* title, const char* status, Json outcome, Json hypothesis, const std::string& updated,
                   const std::string& concluded, const char* header = "{}") {
      // The two time arguments are joined into the statement because they are SQL expressions;
      // bound as parameters they would be stored as plain text. Everything else is bound. A case
      // that is not concluded passes the word NULL.
      sql("INSERT INTO investigations (id, org_id, title, status, outcome, hypothesis, created_by, created_at, updated_at, concluded_at, header) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-40 days'), " + updated + ", " + concluded + ", ?)",
          Json::array({id, me, title, status, outcome, hypothesis, me, header}), "run");
    };
    add("pump", "Chamber pressure spikes during pump-down", "active", nullptr, "A sticking roughing valve",
        "strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-2 hours')", "NULL");
    // Stored in the database's own form, without the T and the zone.
    add("robot", "Robot hand-off misses on slot 25", "active", nullptr, "Teach position drifted after the gripper change",
        "datetime('now', '-20 days')", "NULL");
    // Confirmed and concluded 35 days ago, this case is the one listed under "Follow up" with the
    // question whether the fix held. The refuted case after it gets no such question.
    add("vacuum", "Wafer chuck vacuum leak", "concluded", "confirmed", "Worn chuck O-ring", "datetime('now', '-35 days')",
        "strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-35 days')");
    add("rf", "Intermittent RF reflected power", "concluded", "refuted", "Loose match network cable", "datetime('now', '-50 days')",
        "datetime('now', '-50 days')");
    // Changed one hour ago, this is the newest open case and leads its group. Its hypothesis
    // starts as null and is filled by the update below together with the rest of its contents.
    add("overlay", "Overlay drift on tool 3 after a weekend idle", "active", nullptr, Json(nullptr),
        "strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-1 hours')", "NULL", kHeader);
    // Seven values are bound in the order of the question marks, with the confidence written in
    // place between them. It repeats H1's 0.62, and the hypothesis repeats H1's claim.
    sql("UPDATE investigations SET evidence = ?, reasoning_chain = ?, hypothesis = ?, confidence = 0.62, suggested_steps = ?, "
        "mechanism_map = ?, gate_log = ?, custom_sections = ? WHERE id = 'overlay'",
        Json::array({kFindings, kHypotheses, "The wafer chuck cools while the tool idles and re-heats during the first lots", kSteps,
                     kMap, kGateLog, kSections}),
        "run");
  }

  // Reads the row from the database, so a check does not depend on what the page shows. Columns
  // that hold JSON arrive as text, which callers parse before they compare.
  Json stored(const std::string& column) {
    Json rows = sql("SELECT " + column + " FROM investigations WHERE id = 'overlay'", Json::array());
    return rows.at(0).at(0);
  }
};

TEST_F(CasesWindowTest, TheListGroupsTheCasesAndTheTabFollowsTheWorkflow) {
  WebKitWebView* view = fx.open_main();
  // The section bar shows that the page has started and so has made the personal space that the
  // seeded rows belong to. Seeding earlier would come before that space.
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.section-bar');"));
  auto me = load_or_create_identity(fx.core(), fx.data_dir());
  seed(me.id);
  // Started again, the page loads the workflow in force with the space. The page's storage is shared with
  // other windows of this user, whose tests may have left another theme in it: the pictures are taken in light.
  js(view, "localStorage.setItem('zelt-theme', 'light'); return true;");
  webkit_web_view_reload(view);
  // The page before the reload had a section bar too. Waiting for the load first keeps the next
  // condition from being met by the old page.
  wait_loaded(view);
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.section-bar');"));

  ASSERT_EQ(js(view, click_button("Troubleshoot", "document.querySelector('.section-bar')")), Json(true));
  // Five cases are seeded but four rows appear: the refuted one is counted in the heading
  // "Resolved (1)" without a row of its own.
  ASSERT_TRUE(wait_for(view, "return document.querySelectorAll('.case-row').length === 4;"))
      << js(view, "return document.querySelector('.section-panel').textContent;");
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('.case-group-heading')].map((h) => h.textContent);"),
            Json::array({"Follow up (1)", "Open (3)", "Resolved (1)"}));
  // The follow-up case comes first, then the open ones by their last change: one hour, two hours
  // and 20 days ago.
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('.case-row-title')].map((t) => t.textContent);"),
            Json::array({"Wafer chuck vacuum leak", "Overlay drift on tool 3 after a weekend idle", "Chamber pressure spikes during pump-down",
                         "Robot hand-off misses on slot 25"}));
  // Only two of the four rows carry a note. The 20 days come from the case stored without the T
  // and the zone, so the page has to read that form of time as well.
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('.case-row-note')].map((t) => t.textContent);"),
            Json::array({"Did the fix hold? Open the case to say", "No change for 20 days: close it or carry it forward"}));
  snapshot(view, "cases.png");

  ASSERT_EQ(js(view, click_button("Overlay drift on tool 3")), Json(true));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.case-view h1')?.textContent === 'Overlay drift on tool 3 after a weekend idle';"));
  // The heading shows the whole title of 44 characters, while the tab keeps the first 39, up to
  // "weekend", and adds three dots.
  EXPECT_EQ(js(view, "return document.querySelector('.tab.active .tab-title').textContent;"), Json("Overlay drift on tool 3 after a weekend..."));
  // Checks the workflow's names, the order and the counts in one go: five findings under their new
  // name, one containment entry and one of three steps done. Evidence grid and Conclusion carry no
  // count.
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('.case-sections .case-section-heading')].map((h) => h.textContent);"),
            Json::array({"Observations (5)", "Mechanism space (2)", "Outside the mechanism map (1)", "Containment (1)", "Evidence grid",
                         "Hypotheses (3)", "Diagnostic steps (1/3)", "Conclusion"}));
  EXPECT_EQ(js(view, "return document.querySelector('.case-header-text').textContent;"),
            Json("Machine: nxt-1980 · Serial: T3-0412 · Subsystem: wafer stage · Symptom signature: overlay X drift after idle"));
  // One row for each linked finding, with four cells: one for the finding and one for each of the
  // three hypotheses.
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('.case-grid tbody tr')].map((r) => r.children.length);"),
            Json::array({4, 4, 4, 4}));
  EXPECT_EQ(js(view, "return document.querySelector('.case-grid-note').textContent;"), Json("1 finding not linked to any hypothesis."));
  EXPECT_EQ(js(view, "return document.querySelector('.case-row.active .case-row-title').textContent;"),
            Json("Overlay drift on tool 3 after a weekend idle"));
  snapshot(view, "case-tab.png");
  // The grid is brought to the top for its own picture, and the next scroll returns to the start
  // of the case.
  js(view, "document.querySelector('.case-grid').scrollIntoView({ block: 'start' }); return true;");
  snapshot(view, "case-tab-grid.png");
  js(view, "document.querySelector('.case-view').scrollIntoView({ block: 'start' }); return true;");

  // The header: only the changed field is saved.
  ASSERT_EQ(js(view, click_button("Edit the case header")), Json(true));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.case-header-form');"));
  // The input is found through its label's text, so the lookup does not depend on the order of the
  // fields in the form.
  js(view, type_into("[...document.querySelectorAll('.case-header-field')].find((l) => l.textContent.startsWith('Customer')).querySelector('input')",
                     "Fab 7"));
  snapshot(view, "case-header-form.png");
  ASSERT_EQ(js(view, click_button("Save", "document.querySelector('.case-header-form')")), Json(true));
  // Customer was filled last but is shown before the symptom signature, so the text follows the
  // order of the fields and not that of the edits.
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.case-header-text')?.textContent.endsWith('Customer: Fab 7 · Symptom signature: overlay X drift after idle');"))
      << js(view, "return document.querySelector('.case-header').textContent;");
  // Both sides are parsed, which keeps spacing out of the comparison. The whole header is
  // compared, so a seeded field that was lost or changed by the save would show.
  EXPECT_EQ(Json::parse(stored("header").get<std::string>()),
            Json::parse(R"({"equipment_key": "nxt-1980", "serial": "T3-0412", "subsystem": "wafer stage",
                            "symptom_signature": "overlay X drift after idle", "customer": "Fab 7"})"));

  // A finding, edited in place.
  ASSERT_EQ(js(view, "document.querySelector('button[aria-label=\"Edit F5\"]').click(); return true;"), Json(true));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('textarea[aria-label=\"F5\"]');"));
  js(view, type_into("document.querySelector('textarea[aria-label=\"F5\"]')", "The first lot after a weekend always goes to rework (3 of 3 weekends)"));
  ASSERT_EQ(js(view, click_button("Save", "document.querySelector('textarea[aria-label=\"F5\"]').closest('.inline-edit')")), Json(true));
  // Waits for the new text and for the edit field to be gone, so the stored row is read only after
  // the page has finished the edit.
  ASSERT_TRUE(wait_for(view, "return document.body.textContent.includes('(3 of 3 weekends)') && !document.querySelector('textarea[aria-label=\"F5\"]');"));
  // Index 4, counted from zero, is the finding the page calls F5.
  EXPECT_EQ(Json::parse(stored("evidence").get<std::string>())[4]["text"], Json("The first lot after a weekend always goes to rework (3 of 3 weekends)"));

  // A step, ticked.
  js(view, "[...document.querySelectorAll('.case-step')][1].querySelector('input').click(); return true;");
  ASSERT_TRUE(wait_for(view, "return [...document.querySelectorAll('.case-section-heading')].some((h) => h.textContent === 'Diagnostic steps (2/3)');"));
  EXPECT_EQ(Json::parse(stored("suggested_steps").get<std::string>())[1]["done"], Json(true));
  js(view, "document.querySelector('.case-steps').scrollIntoView({ block: 'center' }); return true;");
  snapshot(view, "case-tab-steps.png");
  js(view, "document.querySelector('.case-view').scrollIntoView({ block: 'start' }); return true;");

  // Resolved as a confirmed fix that names the cause, then reopened.
  ASSERT_EQ(js(view, click_button("Resolve", "document.querySelector('.case-actions')")), Json(true));
  ASSERT_EQ(js(view, click_button("Confirmed fix", "document.querySelector('.case-menu')")), Json(true));
  // Choosing "Confirmed fix" does not resolve the case yet: the menu first asks for the cause, and
  // the answer below completes it.
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.case-menu-question')?.textContent === 'Which hypothesis proved to be the cause?';"));
  snapshot(view, "case-resolve.png");
  // The text to find ends with a space, so it asks for the id followed by more text, as in a
  // button that shows H1 with its claim.
  ASSERT_EQ(js(view, click_button("H1 ", "document.querySelector('.case-menu')")), Json(true));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.case-status-state')?.textContent === 'Resolved (confirmed)';"));
  // The page's "Resolved (confirmed)" is stored in separate places: the status is "concluded" and
  // the chosen hypothesis is kept by its id in the calibration JSON.
  EXPECT_EQ(stored("status"), Json("concluded"));
  EXPECT_EQ(Json::parse(stored("calibration").get<std::string>())["confirmed"], Json("H1"));
  ASSERT_EQ(js(view, click_button("Reopen")), Json(true));
  ASSERT_TRUE(wait_for(view, "return document.querySelector('.case-status-state')?.textContent === 'Open';"));
  EXPECT_EQ(stored("status"), Json("active"));
  // Reopening has to clear the outcome as well as set the status back; an active case that kept
  // "confirmed" would still carry the result of the closed one.
  EXPECT_EQ(stored("outcome"), Json(nullptr));

  // The questions the other cases have: whether the fix held, and what to do with a quiet case.
  ASSERT_EQ(js(view, click_button("Wafer chuck vacuum leak")), Json(true));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.case-banner.question');"));
  // Only the end of the sentence is compared. The case's times are counted back from the moment of
  // the run, so the check does not rely on what stands before it.
  EXPECT_EQ(js(view, "return document.querySelector('.case-banner.question > span').textContent.endsWith('. Did it hold?');"), Json(true));
  snapshot(view, "case-follow-up.png");
  ASSERT_EQ(js(view, click_button("Robot hand-off misses")), Json(true));
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.case-banner.stale');"));
  // The banner gives the same 20 days as the note in the list, so both places have to count the
  // quiet time alike.
  EXPECT_EQ(js(view, "return document.querySelector('.case-banner.stale > span').textContent;"),
            Json("No change for 20 days. An open case keeps steering Zelt: close it, carry it forward, or record what it learned."));
  snapshot(view, "case-stale.png");
}

}  // namespace
}  // namespace zelt::testing
