// Files of the data folder (a teammate's bundle can place HTML there) in the
// real window: never the top document, never a receiver of events, and
// without the asset origin when they run as frames.
#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/files.h"
#include "shell/event_sink.h"
#include "shell/support/shell_fixture.h"

namespace zelt::testing {
namespace {

// A page that would collect whatever the shell delivers to it.
constexpr const char* kCollector =
    "<!doctype html><script>window.__got = [];"
    "window.__ZELT_IPC__ = { emit: (e) => window.__got.push(e), channel: (c) => window.__got.push('channel') };"
    "</script><p>planted</p>";

std::string asset_url_js(const std::filesystem::path& file) {
  return "'asset://localhost/' + encodeURIComponent(" + Json(file.string()).dump() + ")";
}

class PlantedPageTest : public ::testing::Test {
 protected:
  // The folders in `rel` need not exist yet; they are made before the write. The returned path is
  // what asset_url_js takes.
  std::filesystem::path plant(const std::string& rel, const std::string& bytes) {
    auto file = fx.data_dir() / rel;
    create_dirs(file.parent_path());
    write_file_atomic(file, bytes);
    return file;
  }
  ShellFixture fx;
};

TEST_F(PlantedPageTest, TheTopFrameNeverLeavesTheFrontEnd) {
  WebKitWebView* view = fx.open_main();
  auto page = plant("documents/d-1/planted.html", kCollector);
  // Each target is an expression that goes unquoted behind "location.href = ". That is why the
  // data: address brings its own single quotes, and why the blob: address can be made by the page
  // itself.
  const std::string targets[] = {asset_url_js(page), "'data:text/html,<p>planted</p>'",
                                 "URL.createObjectURL(new Blob(['<p>planted</p>'], {type: 'text/html'}))"};
  for (const auto& target : targets) {
    SCOPED_TRACE(target);
    // The timer lets the script hand back its value first; a navigation started at once could tear
    // down the page before the answer arrives.
    auto moved = run_js(view, "setTimeout(() => { location.href = " + target + "; }, 0); return true;");
    ASSERT_TRUE(moved.ok) << moved.error;
    // A navigation that does not happen gives nothing to wait for, so the test allows it a fixed
    // time. With a much shorter wait the check could pass before the page had a chance to move.
    pump_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(std::string_view(webkit_web_view_get_uri(view)).starts_with("zelt-app://localhost/"))
        << webkit_web_view_get_uri(view);
    // Tells the two pages apart from the inside. The collector's __ZELT_IPC__ has only emit and
    // channel, so there typeof invoke would be "undefined" and __got would be set; the front end
    // gives "function true".
    auto still = run_js(view, "return typeof window.__ZELT_IPC__.invoke + ' ' + (window.__got === undefined);");
    ASSERT_TRUE(still.ok) << still.error;
    EXPECT_EQ(still.value, Json("function true"));
  }
}

TEST_F(PlantedPageTest, APageOtherThanTheFrontEndReceivesNoEvent) {
  fx.open_main();
  GtkWidget* window = gtk_offscreen_window_new();
  auto* foreign = WEBKIT_WEB_VIEW(webkit_web_view_new());
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(foreign));
  gtk_widget_show_all(window);
  // The base address gives the page a web origin of its own, different from the front end's
  // zelt-app: address.
  webkit_web_view_load_html(foreign, kCollector, "https://planted.invalid/");
  ASSERT_TRUE(wait_loaded(foreign));

  shell::WindowEventSink sink;
  // The sink is handed the foreign view directly, so the events must be held back at delivery and
  // not by the choice of view.
  sink.attach(foreign);
  sink.emit("deep-link", Json{{"url", "zelt://join?token=secret"}});
  sink.send_channel(1, Json("streamed answer"));
  pump_for(std::chrono::milliseconds(500));
  auto got = run_js(foreign, "return window.__got;");
  ASSERT_TRUE(got.ok) << got.error;
  // An empty array also proves that the collector ran: without its script __got would be
  // undefined, which does not equal [].
  EXPECT_EQ(got.value, Json::array());
  // The sink lets go of the view before the window that holds it is destroyed.
  sink.detach();
  gtk_widget_destroy(window);
}

TEST_F(PlantedPageTest, AssetImagesAndFramesStillShowWithoutTheAssetOrigin) {
  WebKitWebView* view = fx.open_main();
  // A 1×1 PNG.
  auto image = plant("figures/calc/dot.png",
                     *base64_decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="));
  auto frame = plant("html-preview/frame.html",
                     "<!doctype html><script>parent.postMessage({origin: self.origin, ran: true}, '*');</script>");
  // A failed image rejects its promise, so the whole script fails and r.ok is false. The message
  // listener is added before the frame, so an early message cannot be missed.
  auto r = run_js(view,
                  "const img = new Image(); img.src = " + asset_url_js(image) + ";"
                  "await new Promise((ok, bad) => { img.onload = ok; img.onerror = bad; });"
                  "const message = await new Promise((resolve) => {"
                  "  window.addEventListener('message', (e) => resolve(e.data));"
                  "  const f = document.createElement('iframe'); f.src = " + asset_url_js(frame) + ";"
                  "  document.body.appendChild(f); setTimeout(() => resolve('no answer'), 8000); });"
                  "return { width: img.naturalWidth, message };");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value["width"], Json(1));
  EXPECT_EQ(r.value["message"]["ran"], Json(true)) << r.value.dump();
  // A document with an opaque origin reports self.origin as the four-letter string "null", hence a
  // JSON string here and not a JSON null.
  EXPECT_EQ(r.value["message"]["origin"], Json("null")) << r.value.dump();
}

}  // namespace
}  // namespace zelt::testing
