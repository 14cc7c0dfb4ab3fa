// The page view in the real window, over files put on disk before the window
// opens: an HTML page that loads MathJax from a "CDN" (a server on 127.0.0.1
// that counts what reaches it) is previewed, its formula typeset by the local
// copy with no request made; from inside its frame the page can neither read
// an asset file nor call a command; its link to a note in a sibling folder
// opens the note's tab. A PDF and a CSV of 250 lines show. The views are
// saved as pictures in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "commands/identity.h"
#include "core/json.h"
#include "shell/support/page_actions.h"
#include "shell/support/shell_fixture.h"
#include "support/build_paths.h"
#include "support/http_server.h"
#include "support/pdf_builder.h"
#include "support/picture_fixtures.h"

namespace zelt::testing {
namespace {

namespace fs = std::filesystem;

class PageViewWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
  TestHttpServer cdn;
  std::string me;
  fs::path folder;
  std::mutex calls_mutex;
  std::multiset<std::string> calls;

  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  void snapshot(WebKitWebView* view, const std::string& name) {
    pump_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/" + name));
  }
  void put(const std::string& path, const std::string& content) {
    fs::create_directories((folder / path).parent_path());
    std::ofstream(folder / path, std::ios::binary) << content;
  }
  int called(const std::string& name) {
    std::lock_guard lock(calls_mutex);
    return static_cast<int>(calls.count(name));
  }

  // The page: maths loaded from the "CDN", a picture in a folder beside it, a link to a
  // note in a sibling folder, and a probe that reports what it could reach.
  std::string page() {
    const std::string asset_url = "asset://localhost/" + std::string("' + encodeURIComponent(") +
                                  Json((folder / "other" / "note.md").string()).dump() + ") + '";
    return "<!doctype html>\n<html><head><title>Run 7</title>"
           "<script id=\"MathJax-script\" async src=\"" + cdn.url("/npm/mathjax@3/es5/tex-mml-chtml.js") + "\"></script>"
           "<style>body { font: 15px/1.5 sans-serif; margin: 28px 36px; } h1 { font-size: 22px; }</style></head>"
           "<body><h1>Chamber run 7</h1><p>The base pressure follows</p><p id=\"formula\">$$x^2$$</p>"
           "<p><img id=\"dot\" src=\"img/dot.png\" width=\"48\" height=\"48\" alt=\"pattern\" style=\"vertical-align: middle\"> "
           "See <a id=\"note-link\" href=\"../other/note.md\">the chamber note</a>.</p>"
           "<script>(async () => {"
           "  const out = {};"
           "  for (let i = 0; i < 200 && !(window.MathJax && MathJax.startup && MathJax.startup.promise); i++)"
           "    await new Promise((r) => setTimeout(r, 50));"
           "  try { await MathJax.startup.promise; } catch (e) { out.mathError = String(e); }"
           "  out.version = window.MathJax && MathJax.version;"
           "  out.svg = document.querySelectorAll('#formula mjx-container svg').length;"
           "  out.local = [...document.scripts].some((s) => s.src.includes('mathjax-3.2.2-tex-svg-full.js'));"
           "  out.loader = MathJax.config && MathJax.config.loader && MathJax.config.loader.paths.mathjax;"
           "  out.picture = document.getElementById('dot').naturalWidth;"
           "  try { await fetch('" + asset_url + "'); out.asset = 'read'; } catch (e) { out.asset = 'refused'; }"
           "  try { await fetch('ipc://localhost/data_dir', { method: 'POST', body: '{}' }); out.ipc = 'answered'; }"
           "  catch (e) { out.ipc = 'refused'; }"
           "  parent.postMessage({ type: 'probe', out }, '*');"
           "  window.addEventListener('message', (e) => {"
           "    if (e.source === parent && e.data && e.data.type === 'follow-link') document.getElementById('note-link').click();"
           "  });"
           "})();</script></body></html>\n";
  }

  void put_workspace() {
    fx.prepare();
    me = load_or_create_identity(fx.core(), fx.data_dir()).id;
    folder = fx.data_dir() / "workspace" / me;
    put("reports/page.html", page());
    put("reports/img/dot.png", png_file(pattern_image(48, 48, 3)));
    put("other/note.md", "# Chamber note\n\nVent slowly after a wet clean.\n");
    std::string csv = "time,pressure,temperature\n";
    for (int i = 1; i <= 250; ++i) csv += std::to_string(i) + "," + std::to_string(4.0 + i * 0.01) + ",\"" + std::to_string(20 + i % 7) + "\"\n";
    put("logs/run-7.csv", csv);
    fs::create_directories(folder / "manuals");
    write_pdf(folder / "manuals" / "pump.pdf", {PdfPage{"Turbo pump TP-400: bearing temperature below 60 C."},
                                                PdfPage{"Page two: spin-down takes 12 minutes."}});
  }
};

constexpr const char* kActiveTitle = "return document.querySelector('.tab.active .tab-title')?.textContent ?? null;";

TEST_F(PageViewWindowTest, PreviewsAPageWithLocalMathsIsolatedInItsFrameAndShowsAPdfAndACsv) {
  cdn.serve("/npm/mathjax@3/es5/tex-mml-chtml.js", "window.fromTheCdn = true;", 200, "text/javascript");
  put_workspace();
  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.ws-section');"));
  js(view, "localStorage.setItem('zelt-theme', 'light'); return true;");
  webkit_web_view_reload(view);
  wait_loaded(view);
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('[data-path=\"reports\"]');"));
  js(view, "window.__probe = null; window.addEventListener('message', (e) => { if (e.data && e.data.type === 'probe') window.__probe = e.data.out; }); return true;");
  fx.shell().set_call_observer([this](std::string_view name) {
    std::lock_guard lock(calls_mutex);
    calls.insert(std::string(name));
  });

  // The page previewed: its formula typeset by the local copy, nothing fetched from the "CDN".
  ASSERT_EQ(js(view, click("reports")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!" + button("page.html") + ";"));
  ASSERT_EQ(js(view, click("page.html")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('iframe.page-preview-frame');"));
  EXPECT_EQ(js(view, "return document.querySelector('iframe.page-preview-frame').getAttribute('sandbox');"), Json("allow-scripts"));
  ASSERT_TRUE(wait_for_script(view, "return window.__probe !== null;", std::chrono::seconds(40)));
  Json probe = js(view, "return window.__probe;");
  EXPECT_EQ(probe["version"], Json("3.2.2")) << probe.dump();
  EXPECT_EQ(probe["svg"], Json(1)) << probe.dump();
  EXPECT_EQ(probe["local"], Json(true)) << probe.dump();
  EXPECT_FALSE(probe.contains("mathError")) << probe.dump();
  ASSERT_TRUE(probe["loader"].is_string()) << probe.dump();
  EXPECT_EQ(probe["loader"].get<std::string>().rfind("asset://localhost/", 0), 0u) << probe.dump();
  EXPECT_EQ(cdn.requests().size(), 0u);
  EXPECT_TRUE(fs::exists(fx.data_dir() / "html-preview" / "mathjax-3.2.2-tex-svg-full.js"));
  // Its picture loads beside it through the base element's folder address.
  EXPECT_EQ(probe["picture"], Json(48)) << probe.dump();
  // From its frame it reads no asset file and reaches no command.
  EXPECT_EQ(probe["asset"], Json("refused")) << probe.dump();
  EXPECT_EQ(probe["ipc"], Json("refused")) << probe.dump();
  EXPECT_EQ(called("data_dir"), 0);
  EXPECT_EQ(js(view, "return document.querySelector('.page-header-path')?.textContent;"), Json("reports/page.html"));
  snapshot(view, "page-view.png");

  // Its link to a note in a sibling folder opens the note's tab.
  js(view, "document.querySelector('iframe.page-preview-frame').contentWindow.postMessage({ type: 'follow-link' }, '*'); return true;");
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.tab.active .tab-title')?.textContent === 'note.md';"))
      << js(view, kActiveTitle).dump();
  EXPECT_EQ(js(view, "return !!document.querySelector('.tab.active') && [...document.querySelectorAll('.tab')].length;"), Json(2));

  // A PDF shows its pages as pictures.
  ASSERT_EQ(js(view, click("manuals")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!" + button("pump.pdf") + ";"));
  ASSERT_EQ(js(view, click("pump.pdf")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.page-viewer img').length >= 1;", std::chrono::seconds(30)))
      << js(view, "return document.querySelector('.page-body')?.textContent;");
  EXPECT_EQ(js(view, "return document.querySelectorAll('.page-viewer .page-sheet').length;"), Json(2));
  snapshot(view, "page-view-pdf.png");

  // A CSV of 250 lines shows its header and 200 of them, and says so.
  ASSERT_EQ(js(view, click("logs")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!" + button("run-7.csv") + ";"));
  ASSERT_EQ(js(view, click("run-7.csv")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.page-csv tbody tr').length === 200;"));
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('.page-csv th')].map((h) => h.textContent);"),
            Json::array({"time", "pressure", "temperature"}));
  EXPECT_EQ(js(view, "return document.querySelector('.page-csv-note')?.textContent;"), Json("Showing first 200 rows of 250"));
  snapshot(view, "page-view-csv.png");

  // The page's source, edited and saved.
  ASSERT_EQ(js(view, "const t = [...document.querySelectorAll('.tab')].find((t) => t.textContent.includes('page.html'));"
                     "if (!t) return false; t.click(); return true;"),
            Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!" + button("Code") + ";"));
  ASSERT_EQ(js(view, click("Code")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('textarea[aria-label=\"HTML source\"]');"));
  js(view, "const field = document.querySelector('textarea[aria-label=\"HTML source\"]');"
           "const edited = field.value.replace('<h1>Chamber run 7</h1>', '<h1>Chamber run 7 (checked)</h1>');"
           "Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(field, edited);"
           "field.dispatchEvent(new Event('input', { bubbles: true })); return true;");
  ASSERT_TRUE(wait_for_script(view, "return !!" + button("Save") + ";"));
  snapshot(view, "page-view-source.png");
  ASSERT_EQ(js(view, click("Save")), Json(true));
  ASSERT_TRUE(pump_until([&] {
    std::ifstream in(folder / "reports" / "page.html", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {}).find("<h1>Chamber run 7 (checked)</h1>") != std::string::npos;
  }));
  ASSERT_TRUE(wait_for_script(view, "return !" + button("Save") + ";"));
}

}  // namespace
}  // namespace zelt::testing
