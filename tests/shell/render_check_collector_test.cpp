// The front end's measuring script in the real engine: the render-check chunk
// imported into "main"'s page checks handmade pages through the real
// render_check_run, and its report reads as the summary the model gets.
#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/files.h"
#include "desktop/window_labels.h"
#include "shell/support/shell_fixture.h"

namespace zelt::testing {
namespace {

// Serves both as the folder under the workspace and as the `space` argument of checkPageText; the
// two must agree for relative files to be found.
constexpr const char* kSpace = "sp";
// A 1×1 PNG.
constexpr const char* kPixel =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

// `report` is the raw measurement, while `summary` and `problems` are what describeReport makes of
// it. Tests look at the report for single values and at the summary for the wording.
struct Checked {
  Json report;
  std::string summary;
  int problems = 0;
};

class RenderCheckCollectorTest : public ::testing::Test {
 protected:
  ShellFixture fx;
  WebKitWebView* main = nullptr;
  // Initialised from fx, so it has to stay declared after it: members are set up in the order of
  // their declaration.
  std::filesystem::path root = fx.data_dir() / "workspace";

  void SetUp() override {
    main = fx.open_main();
    create_dirs(root / kSpace);
    // Lies beside the default page.html, so a page can load it by the relative name pixel.png.
    write_file_atomic(root / kSpace / "pixel.png", base64_decode(kPixel).value());
  }

  // checkPageText over the page as the space's `path`, then describeReport.
  Checked check(const std::string& page, const std::string& path = "page.html") {
    // The script only starts the check and returns 1; the outcome is parked in window.__check,
    // where the polling below finds it. The page travels as a JSON literal, so its quotes and line
    // breaks survive. It is not written to disk: `path` only says where it would lie.
    std::string start = "const m = await import('/assets/render-check.js');"
                        "window.__check = null;"
                        "m.checkPageText({ text: " + dump_compact(Json(page)) + ", absolute: " +
                        dump_compact(Json(path_text(root / kSpace / path))) + ", space: '" + kSpace + "', path: " +
                        dump_compact(Json(path)) +
                        " }).then(r => { window.__check = { report: r, described: m.describeReport(" +
                        dump_compact(Json(path)) + ", r) }; }, e => { window.__check = { error: String(e) }; });"
                        "return 1;";
    JsResult started = run_js(main, start);
    EXPECT_TRUE(started.ok) << started.error;
    Json result;
    // __check stays null until the check has ended, and only an object is accepted. The 60 seconds
    // leave room for the 20 seconds after which a hanging page is given up.
    pump_until(
        [&] {
          JsResult r = run_js(main, "return window.__check;");
          if (r.ok && r.value.is_object()) result = r.value;
          return !result.is_null();
        },
        std::chrono::seconds(60));
    EXPECT_FALSE(result.contains("error")) << result.dump();
    Checked out;
    out.report = result["report"];
    out.summary = result["described"]["summary"].get<std::string>();
    out.problems = result["described"]["problems"].get<int>();
    // Runs after each check, good or bad: no render-check window may be left behind once the
    // report is there.
    for (const auto& label : fx.shell().windows().labels()) EXPECT_FALSE(desktop::is_render_check_label(label));
    return out;
  }
};

TEST_F(RenderCheckCollectorTest, ACleanPageRendersCleanly) {
  Checked c = check("<!doctype html>\n<html><head><title>t</title></head><body>\n<h1>Pump curves</h1>\n"
                    "<p>Plain text on the default page.</p><img src=\"pixel.png\" alt=\"\"></body></html>");
  EXPECT_EQ(c.summary,
            "page.html renders cleanly at 960 px: no script errors, nothing wider than the page, contrast fine in "
            "light and dark.")
      << c.report.dump();
  EXPECT_EQ(c.problems, 0);
  EXPECT_EQ(c.report["finished"], Json(true));
}

TEST_F(RenderCheckCollectorTest, ScriptErrorsAndFailedLoads) {
  Checked c = check("<!doctype html>\n<p>x</p>\n<script>throw new Error('boom');</script>\n"
                    "<img src=\"missing.png\">\n",
                    "reports/page.html");
  const Json& errors = c.report["scriptErrors"];
  // One error is thrown by the script and one comes from the image. They are expected in that
  // order, which the indexes below rely on.
  ASSERT_EQ(errors.size(), 2u) << c.report.dump();
  // The collector shares the doctype's line, so the page's own numbering holds.
  std::string thrown = errors[0].get<std::string>();
  EXPECT_NE(thrown.find("boom"), std::string::npos) << errors.dump();
  EXPECT_TRUE(thrown.ends_with(" (line 3)")) << errors.dump();
  std::string folder = path_text(root / kSpace / "reports");
  // The page is checked as reports/page.html, so missing.png is looked for in the reports folder
  // and not in the space's root.
  EXPECT_EQ(errors[1], Json("could not load img asset://localhost" + folder + "/missing.png")) << errors.dump();
  EXPECT_TRUE(c.summary.starts_with("Script errors (2): ")) << c.summary;
}

TEST_F(RenderCheckCollectorTest, OnlyContentThatWidensThePageCounts) {
  Checked wide = check("<!doctype html><body><p>x</p><table style=\"width:2000px\"><tr><td>wide</td></tr></table></body>");
  // Only the table is listed, although the cell inside it is wide too.
  ASSERT_EQ(wide.report["overflow"]["wider"].size(), 1u) << wide.report.dump();
  EXPECT_EQ(wide.report["overflow"]["wider"][0]["element"], Json("<table>"));
  EXPECT_GE(wide.report["overflow"]["wider"][0]["width"].get<int>(), 2000);
  EXPECT_GE(wide.report["overflow"]["pageWidth"].get<int>(), 2000);
  EXPECT_TRUE(wide.summary.starts_with("Wider than the page (960 px; the page scrolls to ")) << wide.summary;

  // The same table inside a box that scrolls by itself: the box takes up the extra width, the page
  // does not grow, and nothing is reported.
  Checked boxed = check("<!doctype html><body><div style=\"overflow:auto\"><table style=\"width:2000px\"><tr>"
                        "<td>wide</td></tr></table></div></body>");
  EXPECT_TRUE(boxed.report["overflow"]["wider"].empty()) << boxed.report.dump();
  EXPECT_EQ(boxed.problems, 0) << boxed.summary;
}

TEST_F(RenderCheckCollectorTest, ContrastBelowTheMinimumButNotInHouseColours) {
  // The colours are fixed in the page, so they fail under both themes. Equal colours give the
  // lowest possible ratio: (1 + 0.05) / (1 + 0.05) = 1, shown as 1:1.
  Checked white = check("<!doctype html><body><p style=\"color:#fff;background:#fff\">White on white</p></body>");
  EXPECT_EQ(white.report["contrast"]["light"]["below"], Json(1)) << white.report.dump();
  EXPECT_EQ(white.report["contrast"]["dark"]["below"], Json(1)) << white.report.dump();
  EXPECT_EQ(white.report["contrast"]["light"]["samples"][0]["text"], Json("White on white"));
  EXPECT_NE(white.summary.find("Low contrast in the light theme (1 place): \"White on white\" 1:1 (rgb(255, 255, 255) "
                               "on rgb(255, 255, 255))"),
            std::string::npos)
      << white.summary;

  // As written, these greys are hardly readable: #767676 on #808080 is about 1.15:1. The page sets
  // them through variables such as --fg and --bg, and the expected count is still 0 in both
  // themes, unlike the fixed white above.
  Checked house = check(
      "<!doctype html><html><head><style>:root{--fg:#767676;--fg2:#777777;--fg3:#787878;--c0:#797979;"
      "--c1:#7a7a7a;--c2:#7b7b7b;--c3:#7c7c7c;--cgrey:#7d7d7d;--bg:#808080;--panel:#818181;--panel-2:#828282}"
      "body{color:var(--fg);background:var(--bg)} .p{background:var(--panel);color:var(--fg2)}</style></head>"
      "<body><p>House text</p><div class=\"p\">On a panel</div></body></html>");
  EXPECT_EQ(house.report["contrast"]["light"]["below"], Json(0)) << house.report.dump();
  EXPECT_EQ(house.report["contrast"]["dark"]["below"], Json(0)) << house.report.dump();
}

TEST_F(RenderCheckCollectorTest, MathsFromTheWebIsTypesetWithTheLocalBundle) {
  Checked c = check("<!doctype html><html><head><script id=\"MathJax-script\" async "
                    "src=\"https://cdn.jsdelivr.net/npm/mathjax@3/es5/tex-mml-chtml.js\"></script></head>"
                    "<body><p>Fine: \\(x^2 + 1\\)</p><p>Broken: \\(\\undefinedcmd{x}\\)</p></body></html>");
  const Json& maths = c.report["maths"];
  // A formula that fails still counts as rendered: two formulas give rendered 2 and failed 1, not
  // 1 and 1.
  EXPECT_EQ(maths["rendered"], Json(2)) << c.report.dump();
  EXPECT_EQ(maths["failed"], Json(1)) << c.report.dump();
  ASSERT_EQ(maths["failures"].size(), 1u);
  EXPECT_TRUE(maths["failures"][0].get<std::string>().starts_with("undefined command ")) << maths.dump();
  EXPECT_TRUE(c.report["scriptErrors"].empty()) << c.report.dump();
  // The page names a script on the web, yet the check leaves the bundle in the preview folder and
  // reports no script error for that address.
  EXPECT_TRUE(std::filesystem::exists(fx.data_dir() / "html-preview" / "mathjax-3.2.2-tex-svg-full.js"));
}

TEST_F(RenderCheckCollectorTest, APageThatNeverSettlesDidNotFinish) {
  // The load handler never returns, so the page cannot report by itself. The check must still end,
  // with finished false and a summary that names the time limit.
  Checked c = check("<!doctype html><body><p>x</p><script>window.onload = () => { for (;;) {} };</script></body>");
  EXPECT_EQ(c.report["finished"], Json(false)) << c.report.dump();
  EXPECT_EQ(c.summary,
            "page.html did not finish loading and typesetting within 20 s: a script may hang or loop. Check its "
            "scripts.");
}

}  // namespace
}  // namespace zelt::testing
