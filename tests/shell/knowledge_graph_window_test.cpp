// The Knowledge Graph tab in the real window, over a seeded space: opened
// with "Open Knowledge Graph" in the sidebar's Knowledge section, it shows
// the counts in its bars, lights a search's matches and opens a selected
// node in its own tab; the picture is saved in the build folder for a person
// to look at. A second test seeds 5,000 nodes and prints how long the first
// picture and a frame while turning take (figures only, nothing asserted).
//
// Under Xvfb WebKitGTK may draw WebGL in software or not at all: the texts
// and the state are checked either way, and the test says which it was.
#include <gtest/gtest.h>

#include <cstdio>

#include "commands/identity.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "seed/setup.h"
#include "shell/support/shell_fixture.h"
#include "support/build_paths.h"

namespace zelt::testing {
namespace {

// The seeded space's shape: ten machines (two tool models with their
// subsystems under two categories), knowledge filed on the subsystems, five cases.
constexpr int kMachines = 10;
constexpr int kParentLinks = 8;
constexpr int kCases = 5;
constexpr int kCaseLinks = kCases * 4;

struct Seeded {
  int nodes;
  int edges;
};

// A count as the bars write it, with a comma between thousands: "5,000".
std::string grouped(int n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

class KnowledgeGraphWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;

  // A page busy drawing thousands of nodes in software can take long to run a script.
  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body, nullptr, std::chrono::seconds(120));
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  void sql(const std::string& text, const Json& params = Json::array()) {
    Answer a = call_sync(fx.core(), "db_execute",
                         Json{{"args", {{"sql", text}, {"params", params}, {"method", "run"}}}});
    ASSERT_TRUE(a.ok) << a.value.dump() << "\n" << text;
  }

  // The database and the personal space's rows exist before the window opens,
  // as they do on every start after the first; the page finds them and adds nothing.
  Seeded seed_space(int knowledge, int links) {
    setup_app(fx.core());
    auto me = load_or_create_identity(fx.core(), fx.data_dir());
    const Json id = Json::array({me.id});
    sql("INSERT INTO organizations (id, name, slug, kind) VALUES (?1, 'Fab 2 workspace', ?1, 'personal')", id);
    sql("INSERT INTO users (id, org_id, name, email, role) VALUES (?1, ?1, 'Ada', '', 'engineer')", id);
    sql("INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by, status) "
        "SELECT 'doc-' || n, ?1, 'manual-' || n || '.pdf', 'Manual ' || n || '.pdf', 'application/pdf', '/d/' || n, 1, ?1, 'approved' "
        "FROM (SELECT 0 AS n UNION ALL SELECT 1 UNION ALL SELECT 2)",
        id);
    sql("INSERT INTO ontology_nodes (id, org_id, parent_id, name, node_type, description) VALUES "
        "('m0', ?1, NULL, 'Lithography', 'category', 'Exposure tools of the fab'),"
        "('m1', ?1, 'm0', 'TWINSCAN NXT:2000i', 'tool_model', 'Immersion scanner'),"
        "('m2', ?1, 'm1', 'Wafer stage', 'subsystem', NULL),"
        "('m3', ?1, 'm1', 'Reticle stage', 'subsystem', NULL),"
        "('m4', ?1, 'm1', 'Illumination', 'subsystem', NULL),"
        "('m5', ?1, 'm1', 'Projection lens', 'subsystem', NULL),"
        "('m6', ?1, NULL, 'Etch', 'category', 'Plasma etch tools'),"
        "('m7', ?1, 'm6', 'Kiyo F series', 'tool_model', 'Conductor etch'),"
        "('m8', ?1, 'm7', 'RF generator', 'subsystem', NULL),"
        "('m9', ?1, 'm7', 'ESC chuck', 'subsystem', NULL)",
        id);
    // Titles and types cycle through realistic ones; each node is filed on a subsystem of its tool.
    sql("WITH RECURSIVE i(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM i WHERE n + 1 < ?2),"
        " base(k, title) AS (VALUES (0, 'Laser energy drift'), (1, 'Stage overrun ERR-1042'), (2, 'Reticle clamp pressure'),"
        "  (3, 'Lens heating correction'), (4, 'Wafer table leveling'), (5, 'Interferometer beam loss'),"
        "  (6, 'Purge gas flow low'), (7, 'Focus calibration'), (8, 'Overlay residual limit'), (9, 'Pupil uniformity check'),"
        "  (10, 'Chiller loop temperature'), (11, 'Pre-align vacuum fault'), (12, 'RF match tuning'), (13, 'ESC helium leak'),"
        "  (14, 'Plasma ignition failure'), (15, 'Chamber wall seasoning'), (16, 'Endpoint detection signal'),"
        "  (17, 'Gas box MFC drift'), (18, 'Edge ring wear'), (19, 'Reflected bias power'), (20, 'Door valve interlock'),"
        "  (21, 'Robot hand-off error'), (22, 'Pressure control valve'), (23, 'Coolant conductivity')),"
        " kind(k, node_type) AS (VALUES (0, 'component'), (1, 'error_code'), (2, 'parameter'), (3, 'procedure'),"
        "  (4, 'specification'), (5, 'troubleshooting'), (6, 'warning'), (7, 'calibration'), (8, 'fact'), (9, 'signal'),"
        "  (10, 'principle'), (11, 'lesson'))"
        " INSERT INTO kb_nodes (id, org_id, document_id, ontology_node_id, node_type, title, content, status, confidence, source_section)"
        " SELECT 'k' || n, ?1, 'doc-' || (n % 3),"
        "  CASE WHEN n % 24 < 12 THEN 'm' || (2 + n % 4) ELSE 'm' || (8 + n % 2) END,"
        "  (SELECT node_type FROM kind WHERE k = n % 12),"
        "  (SELECT title FROM base WHERE k = n % 24) || CASE WHEN n >= 24 THEN ' ' || (n / 24 + 1) ELSE '' END,"
        "  'Seen on the line during shift ' || (n % 3 + 1) || '; the **reading** stays within limits after the fix.',"
        "  'approved', 0.6 + (n % 4) * 0.1, (n % 9 + 1) || '.' || (n % 5 + 1) || ' Maintenance'"
        " FROM i",
        Json::array({me.id, knowledge}));
    sql("WITH RECURSIVE j(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM j WHERE n + 1 < ?1),"
        " types(k, t) AS (VALUES (0, 'causes'), (1, 'requires'), (2, 'related'), (3, 'depends_on'), (4, 'mitigates'),"
        "  (5, 'measured_by'), (6, 'controls'), (7, 'supersedes'))"
        " INSERT INTO kb_links (id, source_node_id, target_node_id, link_type, ai_suggested)"
        " SELECT 'l' || n, 'k' || (n % ?2), 'k' || ((n % ?2 + 1 + (n * 37) % (?2 - 1)) % ?2),"
        "  (SELECT t FROM types WHERE k = n % 8), n % 2 FROM j",
        Json::array({links, knowledge}));
    sql("INSERT INTO investigations (id, org_id, title, hypothesis, confidence, created_by) VALUES "
        "('c0', ?1, 'Overlay excursion after PM', 'The lens heating model was not reloaded.', 0.55, ?1),"
        "('c1', ?1, 'Stage overrun at night shift', 'The stage loses its reference after a warm start.', 0.7, ?1),"
        "('c2', ?1, 'Reflected RF power spikes', 'The match network drifts with the chiller temperature.', 0.4, ?1),"
        "('c3', ?1, 'Focus drift on lot 4471', NULL, NULL, ?1),"
        "('c4', ?1, 'Helium leak alarm on chuck 2', 'A worn seal on the ESC.', 0.8, ?1)",
        id);
    sql("WITH RECURSIVE c(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM c WHERE n + 1 < ?1)"
        " INSERT INTO investigation_links (investigation_id, entity_type, entity_id, link_role)"
        " SELECT 'c' || (n / 4), 'kb_node', 'k' || ((n * 11 + 1) % ?2), CASE WHEN n % 4 < 3 THEN 'evidence' ELSE 'related' END FROM c",
        Json::array({kCaseLinks, knowledge}));
    return {knowledge + kMachines + kCases, kParentLinks + knowledge + links + kCaseLinks};
  }

  // The graph store, found among the exports the page's entry module shares
  // with its chunks: the sidebar's knowledge search, which will hand its text
  // to the graph, comes with the documents views.
  static std::string with_store(const std::string& body) {
    return "const entry = document.querySelector('script[type=module][src]').src;"
           "const shared = Object.values(await import(entry));"
           "const store = shared.find((v) => typeof v === 'function' && v.getState && 'focusInvestigation' in v.getState());" +
           body;
  }

  WebKitWebView* open_graph_from_the_sidebar() {
    WebKitWebView* view = fx.open_main();
    EXPECT_TRUE(wait_for_script(view, "return !!document.querySelector('.section-bar');"));
    js(view, "[...document.querySelectorAll('.section-bar .section')].find((b) => b.textContent === 'Knowledge').click(); return true;");
    EXPECT_TRUE(wait_for_script(view, "return !!document.querySelector('.machine-model-header button');"));
    EXPECT_EQ(js(view, "return document.querySelector('.machine-model-header h3').textContent;"), Json("Machine model"));
    // The 3-D library runs under the page's content-security policy: anything it is refused is noted.
    js(view,
       "window.__refused = [];"
       "document.addEventListener('securitypolicyviolation', (e) => window.__refused.push(e.violatedDirective + ' ' + e.blockedURI));"
       "window.__graphAsked = performance.now();"
       "[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Open Knowledge Graph').click();"
       "return true;");
    return view;
  }

  // Whether the scene got a WebGL context, or the view said it cannot draw.
  std::string drawing(WebKitWebView* view) {
    auto r = run_js(view,
              "if (document.querySelector('.graph-failure')) return 'none: ' + document.querySelector('.graph-failure').textContent;"
              "const c = document.querySelector('.graph-canvas canvas');"
              "const gl = c && (c.getContext('webgl2') || c.getContext('webgl'));"
              "if (!gl) return 'none: no context';"
              "const info = gl.getExtension('WEBGL_debug_renderer_info');"
              "return 'webgl: ' + (info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER));");
    return r.ok && r.value.is_string() ? r.value.get<std::string>() : "unknown: " + r.error;
  }
};

TEST_F(KnowledgeGraphWindowTest, OpensFromTheSidebarShowsTheCountsSearchesAndOpensANode) {
  const Seeded seeded = seed_space(200, 200);
  WebKitWebView* view = open_graph_from_the_sidebar();
  const std::string counts = grouped(seeded.nodes) + " nodes · " + grouped(seeded.edges);
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.graph-counts')?.textContent === " + Json(counts + " connections").dump() + ";"))
      << js(view, "return document.querySelector('.main-view').textContent;");
  EXPECT_EQ(js(view, "return document.querySelector('.tab.active .tab-title').textContent;"), Json("Knowledge Graph"));
  EXPECT_EQ(js(view, "return document.querySelector('.graph-status').textContent;"), Json(counts + " edges"));
  EXPECT_TRUE(wait_for_script(view, "return !document.querySelector('.graph-cover');", std::chrono::seconds(5)));
  const std::string drawn = drawing(view);
  std::printf("[ knowledge graph ] drawing under this display: %s\n", drawn.c_str());
  EXPECT_EQ(js(view, "return window.__refused;"), Json::array());

  // A search lights its matches: the text matches at once, the knowledge search's hits after.
  js(view, with_store("store.getState().setSearchQuery('stage overrun'); return true;"));
  ASSERT_TRUE(wait_for_script(view, "return /^\"stage overrun\" — \\d+ matches$/.test(document.querySelector('.graph-search-line')?.textContent ?? '');"))
      << js(view, with_store("return [shared.length, typeof store, document.querySelector('.graph-top-bar')?.textContent];"));
  Json matched = js(view, with_store(
                              "const data = store.getState().filteredData;"
                              "return { lit: data.nodes.filter((n) => n.relevance === 1).length,"
                              "  shown: document.querySelector('.graph-search-line').textContent,"
                              "  status: document.querySelector('.graph-status').textContent };"));
  const int lit = matched["lit"].get<int>();
  EXPECT_GE(lit, 9) << matched;  // "Stage overrun ERR-1042" and its eight repeats, and the night-shift case
  EXPECT_EQ(matched["shown"], Json("\"stage overrun\" — " + std::to_string(lit) + " matches"));
  EXPECT_EQ(matched["status"], Json(counts + " edges · search · " + std::to_string(lit) + " matches"));
  pump_for(std::chrono::milliseconds(400));
  EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/knowledge-graph-search.png"));

  // A selected node shows in the properties panel, and "Open in Tab" opens it.
  js(view, "[...document.querySelectorAll('button')].find((b) => b.textContent === 'Clear').click(); return true;");
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.graph-counts');"));
  js(view, with_store("store.getState().selectNode('k1'); return true;"));
  js(view, "if (!document.querySelector('.property-panel')) document.querySelector('.inspector-toggle').click(); return true;");
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.graph-node-title')?.textContent === 'Stage overrun ERR-1042';"))
      << js(view, "return document.querySelector('.property-panel')?.textContent ?? 'no panel';");
  EXPECT_TRUE(wait_for_script(view, "return document.querySelector('.property-panel').textContent.includes('Connections (');"));
  pump_for(std::chrono::milliseconds(600));
  EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/knowledge-graph.png"));

  // In the dark theme, coloured by machine, with both keys open.
  js(view,
     "document.documentElement.classList.add('dark');"
     "const button = (text) => [...document.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith(text));"
     "button('By Equipment').click(); return true;");
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.graph-legend button')?.textContent.includes('By Equipment');"));
  js(view,
     "document.querySelector('.graph-legend button').click();"
     "document.querySelector('.graph-bottom-bar button').click(); return true;");
  EXPECT_TRUE(wait_for_script(view, "const items = [...document.querySelectorAll('.graph-legend li')].map((l) => l.textContent);"
                             "return items.includes('Kiyo F series') && items.includes('TWINSCAN NXT:2000i') && items.includes('uncategorized');"))
      << js(view, "return document.querySelector('.graph-legend').textContent;");
  EXPECT_TRUE(wait_for_script(view, "return document.querySelector('.graph-link-colors')?.textContent.startsWith('hierarchycauses');"));
  pump_for(std::chrono::milliseconds(700));
  EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/knowledge-graph-dark.png"));

  js(view, "[...document.querySelectorAll('button')].find((b) => b.textContent === 'Open in Tab').click(); return true;");
  EXPECT_TRUE(wait_for_script(view, "return document.querySelector('.tab.active .tab-title')?.textContent === 'Stage overrun ERR-1042';"));
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('.tab .tab-title')].map((t) => t.textContent);"),
            Json::array({"Knowledge Graph", "Stage overrun ERR-1042"}));
}

TEST_F(KnowledgeGraphWindowTest, FiveThousandNodesPrintTheirFirstPictureAndFrameTimes) {
  const Seeded seeded = seed_space(5000, 7400);
  WebKitWebView* view = open_graph_from_the_sidebar();
  const std::string counts = grouped(seeded.nodes) + " nodes · " + grouped(seeded.edges) + " connections";
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.graph-counts')?.textContent === " + Json(counts).dump() + ";",
                       std::chrono::seconds(240)))
      << js(view, "return document.querySelector('.main-view').textContent;");
  // The first picture of this size keeps the page busy for a while.
  ASSERT_TRUE(wait_for_script(view, "return !document.querySelector('.graph-cover');", std::chrono::seconds(240)));
  std::printf("[ knowledge graph ] drawing under this display: %s\n", drawing(view).c_str());

  // From a forced load to the frame after the new data was handed over: build, layout, first
  // draw, once the picture has stopped drawing. Both measures run in the page on their own;
  // the test collects their figures.
  pump_for(std::chrono::seconds(4));
  js(view, with_store(
               "const frame = () => new Promise((r) => requestAnimationFrame(r));"
               "const t0 = performance.now();"
               "window.__figures = null;"
               // The page's longest task while the graph loads: the largest gap
               // between the beats of a 5 ms timer, less the beat itself.
               "let beat = t0, longest = 0, longestAt = 0;"
               "const beats = setInterval(() => { const now = performance.now(); if (now - beat - 5 > longest) { longest = now - beat - 5; longestAt = beat - t0; } beat = now; }, 5);"
               "store.getState().loadGraph(true).then(async () => {"
               "  const loaded = performance.now();"
               "  clearInterval(beats);"
               "  document.querySelector('.graph-canvas').dispatchEvent(new PointerEvent('pointermove', { bubbles: true }));"
               "  await frame(); await frame();"
               "  window.__figures = { load: loaded - t0, picture: performance.now() - t0, longest, longestAt, cores: navigator.hardwareConcurrency };"
               "});"
               "return true;"));
  ASSERT_TRUE(wait_for_script(view, "return !!window.__figures;", std::chrono::seconds(240)));
  Json first = js(view, "return window.__figures;");
  // Turning the camera: a drag across the picture, one step of the pointer per frame. The
  // events go to the canvas, so they keep the scene drawing as a person's drag does. A frame
  // drawn in software on a small, busy machine takes seconds, so the drag ends after 30
  // frames or a minute, whichever comes first: enough frames for a median either way.
  js(view,
     "window.__turning = null;"
     "(async () => {"
     "  const canvas = document.querySelector('.graph-canvas canvas');"
     "  if (!canvas) { window.__turning = { frames: 0 }; return; }"
     "  canvas.setPointerCapture = () => {}; canvas.releasePointerCapture = () => {};"
     "  const r = canvas.getBoundingClientRect();"
     "  const at = (type, x, target) => target.dispatchEvent(new PointerEvent(type, { bubbles: true, pointerId: 7,"
     "    pointerType: 'mouse', button: 0, buttons: 1, clientX: r.left + x, clientY: r.top + r.height / 2 }));"
     "  at('pointerdown', r.width / 3, canvas);"
     "  const times = [];"
     "  const began = performance.now();"
     "  for (let i = 0; i < 30 && (i < 6 || performance.now() - began < 60000); i++) {"
     "    times.push(await new Promise((done) => requestAnimationFrame(done)));"
     "    at('pointermove', r.width / 3 + i * 6, canvas);"
     "  }"
     "  at('pointerup', r.width / 3 + 180, canvas);"
     "  const gaps = times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);"
     "  window.__turning = { frames: gaps.length, median: gaps[Math.floor(gaps.length / 2)], worst: gaps[gaps.length - 1] };"
     "})();"
     "return true;");
  ASSERT_TRUE(wait_for_script(view, "return !!window.__turning;", std::chrono::seconds(240)));
  Json turning = js(view, "return window.__turning;");
  std::printf("[ knowledge graph ] %d nodes, %d edges: load %.0f ms on %d cores (the page's longest task meanwhile %.0f ms, "
              "%.0f ms in), loadGraph to first picture %.0f ms; turning: median frame %.1f ms, worst %.1f ms over %d frames\n",
              seeded.nodes, seeded.edges, first.value("load", 0.0), first.value("cores", 0), first.value("longest", 0.0), first.value("longestAt", 0.0),
              first.value("picture", 0.0),
              turning.value("median", 0.0), turning.value("worst", 0.0), turning.value("frames", 0));
  pump_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/knowledge-graph-5000.png"));
}

}  // namespace
}  // namespace zelt::testing
