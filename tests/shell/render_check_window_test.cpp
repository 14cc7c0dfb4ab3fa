// The render check in the real web view under Xvfb: handmade check pages that
// post their report with a known token, the hidden window's limits, and the
// measuring script of the front end run over handmade pages from "main".
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "core/files.h"
#include "core/form_urlencoded.h"
#include "desktop/window_labels.h"
#include "command_table/calls.h"
#include "shell/support/shell_fixture.h"

namespace zelt::testing {
namespace {

constexpr const char* kReportToken = "0b5e1c7a-2f44-4c1e-9a51-7d3f2c8e6a10";

class RenderCheckWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
  std::filesystem::path preview = fx.data_dir() / "html-preview";

  RenderCheckWindowTest() { create_dirs(preview); }

  // A check page whose script posts `report_js` (a JS expression giving the report text) with `token`.
  void write_page(const std::string& name, const std::string& report_js, const std::string& token = kReportToken) {
    write_file_atomic(preview / name, "<!doctype html><html><body><p>page</p><script>"
                                      "window.parent.postMessage({ t: " +
                                          dump_compact(Json(token)) + ", r: " + report_js + " }, '*');" +
                                          "</script></body></html>");
  }

  // render_check_run on a worker while this thread runs the main loop.
  Answer check(const std::string& name, double width = 960, std::uint64_t timeout_ms = 10000,
               const std::string& token = kReportToken) {
    auto answer = std::async(std::launch::async, [&, name, width, timeout_ms, token] {
      return call_sync(fx.core(), "render_check_run",
                       Json{{"fileName", name}, {"token", token}, {"width", width}, {"timeoutMs", timeout_ms}});
    });
    pump_until([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
               std::chrono::seconds(90));
    return answer.get();
  }

  std::vector<std::string> check_windows() {
    std::vector<std::string> out;
    for (const auto& label : fx.shell().windows().labels())
      if (desktop::is_render_check_label(label)) out.push_back(label);
    return out;
  }
};

TEST_F(RenderCheckWindowTest, APagesReportComesBackAtTheClampedWidth) {
  write_page("check-a1.html", "JSON.stringify({ width: document.documentElement.clientWidth, where: location.protocol })");
  struct Case {
    double asked;
    int measured;
  };
  for (auto [asked, measured] : {Case{960, 960}, Case{100, 320}, Case{5000, 1600}}) {
    Answer answer = check("check-a1.html", asked);
    ASSERT_TRUE(answer.ok) << answer.value.dump();
    ASSERT_TRUE(answer.value.is_string()) << answer.value.dump();
    Json report = Json::parse(answer.value.get<std::string>());
    EXPECT_EQ(report["width"], Json(measured)) << asked;
    // The host page read the check page and framed its bytes.
    EXPECT_EQ(report["where"], Json("data:")) << asked;
    EXPECT_TRUE(check_windows().empty());
  }
}

TEST_F(RenderCheckWindowTest, ReportSizesAndTokens) {
  write_page("check-b1.html", "'x'.repeat(65536)");
  Answer full = check("check-b1.html");
  ASSERT_TRUE(full.ok) << full.value.dump().substr(0, 200);
  EXPECT_EQ(full.value.get<std::string>().size(), 65536u);

  write_page("check-b2.html", "'x'.repeat(65537)");
  Answer over = check("check-b2.html");
  EXPECT_FALSE(over.ok);
  EXPECT_EQ(over.value, Json("the page sent a report of 64 KB, more than a check can produce"));

  write_page("check-b3.html", "'{}'", "another-token");
  Answer wrong = check("check-b3.html", 960, 1000);
  ASSERT_TRUE(wrong.ok) << wrong.value.dump();
  EXPECT_TRUE(wrong.value.is_null());

  Answer missing = check("check-b4.html");
  EXPECT_EQ(missing.value, Json("no check page check-b4.html"));
  EXPECT_TRUE(check_windows().empty());
}

TEST_F(RenderCheckWindowTest, TheWindowGoesOnlyWhereTheCheckNeeds) {
  write_page("check-c1.html", "'never'", "nobody");
  const std::string label = std::string("render-check-") + kReportToken;
  auto answer = std::async(std::launch::async, [&] {
    return call_sync(fx.core(), "render_check_run",
                     Json{{"fileName", "check-c1.html"}, {"token", kReportToken}, {"width", 960.0}, {"timeoutMs", 15000}});
  });
  const shell::WebWindow* window = nullptr;
  ASSERT_TRUE(pump_until([&] { return (window = fx.shell().windows().find(label)) != nullptr; }));
  WebKitWebView* view = window->view;
  ASSERT_TRUE(wait_loaded(view));
  std::string host = webkit_web_view_get_uri(view);
  EXPECT_TRUE(host.starts_with("asset://localhost/%2F")) << host;

  // A second call with the same token is refused while the first waits.
  Answer second = check("check-c1.html");
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.value, Json("a window labelled " + label + " is already open"));

  // Another site is refused and the host page stays; about:blank is allowed.
  EXPECT_TRUE(run_js(view, "location.href = 'https://127.0.0.1:9/'; return 1;").ok);
  pump_for(std::chrono::milliseconds(500));
  EXPECT_EQ(std::string(webkit_web_view_get_uri(view)), host);
  EXPECT_TRUE(run_js(view, "location.href = 'about:blank'; return 1;").ok);
  EXPECT_TRUE(pump_until([&] { return std::string(webkit_web_view_get_uri(view)) == "about:blank"; }));
  // A data: document is allowed in the window's frames.
  EXPECT_TRUE(run_js(view,
                     "const f = document.createElement('iframe'); f.src = 'data:text/html,<p>d</p>';"
                     "document.body.appendChild(f); await new Promise(r => f.onload = r); return 1;")
                  .ok);
  fx.shell().destroy_window(label);
  pump_until([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  Answer first = answer.get();
  // The window destroyed under the waiting call (as when "main" closes): null at once.
  EXPECT_TRUE(first.ok && first.value.is_null()) << first.value.dump();
  EXPECT_TRUE(check_windows().empty());
}

}  // namespace
}  // namespace zelt::testing
