// The frame's own controls in the real window under Xvfb: the title bar with
// its window buttons, a shortcut pressed as GTK key events, and the zoom
// factor kept in local storage across a reload.
#include <gtest/gtest.h>

#include "core/json.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/user_input.h"
#include "shell/support/window_manager.h"
#include "support/build_paths.h"

namespace zelt::testing {
namespace {

// Drives the page through scripts and GTK calls and checks that the web side and the native window
// agree. A case opens the window with open_frame, which returns once the chat's field exists, then
// acts by a script click, a key event or a reload. Results that arrive later are polled with
// wait_for or pump_until, and settled ones are read once with js. The scripts are function bodies,
// so they hand back a value only through return.
class FrameControlsTest : public ::testing::Test {
 protected:
  ShellFixture fx;

  WebKitWebView* open_frame() {
    WebKitWebView* view = fx.open_main();
    EXPECT_TRUE(wait_for(view, "return !!document.querySelector('[data-stage-layer=\"chat\"] .chat-input');"));
    return view;
  }

  // A script error counts as "not yet", so a condition that throws while the page is still being
  // built is simply tried again. Only the JSON value true ends the wait; a truthy string or number
  // does not, hence the !! in the conditions.
  bool wait_for(WebKitWebView* view, const std::string& condition) {
    return pump_until([&] {
      auto r = run_js(view, condition);
      return r.ok && r.value == Json(true);
    });
  }

  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }

  GtkWindow* main_window() { return GTK_WINDOW(fx.shell().windows().find("main")->toplevel); }
};

TEST_F(FrameControlsTest, TheTitleBarShowsZeltAndItsWindowButtonsAndMaximizeMaximizesTheWindow) {
  // Must be running before the window opens: under X11 maximizing is a request that a window
  // manager carries out, and bare Xvfb has none.
  ScopedWindowManager manager;
  ASSERT_TRUE(manager.running()) << manager.failure();
  WebKitWebView* view = open_frame();
  auto bar = js(view,
                "const bar = document.querySelector('.titlebar');"
                "return { brand: bar.querySelector('.titlebar-brand').textContent,"
                "  buttons: [...bar.querySelectorAll('.titlebar-buttons button')].map((b) => b.getAttribute('aria-label')),"
                "  tools: [...bar.querySelectorAll('.titlebar-tool')].map((b) => b.title),"
                "  footer: document.querySelector('.footer').textContent };");
  // textContent joins neighbouring elements without a space, which is why the footer's pieces run
  // together.
  EXPECT_TRUE(json_equal_strict(
      bar, Json{{"brand", "Zelt"},
                {"buttons", Json::array({"Minimize", "Maximize", "Close"})},
                {"tools", Json::array({"Toggle Sidebar (Ctrl B)", "Toggle Main Window", "Toggle Chat (Ctrl L)", "Settings"})},
                {"footer", "ZeltSync is offAI-generated"}}))
      << bar.dump();
  EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/frame-controls.png"));

  // Without this check a window that opened maximized would satisfy the next wait without the
  // click having done anything.
  ASSERT_FALSE(gtk_window_is_maximized(main_window()));
  js(view, "document.querySelector('[aria-label=\"Maximize\"]').click(); return true;");
  EXPECT_TRUE(pump_until([&] { return gtk_window_is_maximized(main_window()) != FALSE; }));
  // The button follows the window's new state.
  EXPECT_TRUE(wait_for(view, "return !!document.querySelector('.titlebar-buttons [aria-label=\"Restore\"]');"));
  js(view, "document.querySelector('[aria-label=\"Restore\"]').click(); return true;");
  EXPECT_TRUE(pump_until([&] { return gtk_window_is_maximized(main_window()) == FALSE; }));
  EXPECT_TRUE(wait_for(view, "return !!document.querySelector('.titlebar-buttons [aria-label=\"Maximize\"]');"));
}

TEST_F(FrameControlsTest, CtrlLPressedOnTheKeyboardHidesTheChatStage) {
  WebKitWebView* view = open_frame();
  // Kept without its return so that it serves both as a whole script and as one side of a
  // comparison.
  const std::string panels_now = "[...document.querySelectorAll('[data-panel-id]')].map((p) => p.dataset.panelId).join(' ')";
  const std::string panels = "return " + panels_now + ";";
  ASSERT_EQ(js(view, panels), Json("sidebar stage-left stage-right"));
  // Typing in a field leaves the layout alone.
  js(view, "document.querySelector('.chat-input').focus(); return true;");
  press_key(view, GDK_KEY_l, GDK_CONTROL_MASK);
  // Something that must not happen cannot be polled for, so the page gets 200 ms to react wrongly
  // before the panels are read.
  pump_for(std::chrono::milliseconds(200));
  EXPECT_EQ(js(view, panels), Json("sidebar stage-left stage-right"));

  js(view, "document.activeElement.blur(); return true;");
  press_key(view, GDK_KEY_l, GDK_CONTROL_MASK);
  EXPECT_TRUE(wait_for(view, "return " + panels_now + " === 'sidebar stage-solo';"))
      << js(view, panels).dump();
  EXPECT_EQ(js(view, "return !!document.querySelector('[data-stage-slot=\"chat\"]');"), Json(false));
}

TEST_F(FrameControlsTest, TheStoredZoomIsAppliedAfterAReload) {
  WebKitWebView* view = open_frame();
  // Starting from 1.0 means that the 1.5 seen later can only come from the stored value.
  webkit_web_view_set_zoom_level(view, 1.0);
  js(view, "localStorage.setItem('zelt-zoom-factor', '1.5'); window.__beforeReload = true; return true;");
  webkit_web_view_reload(view);
  wait_loaded(view);
  EXPECT_TRUE(wait_for(view, "return !window.__beforeReload && !!document.querySelector('.chat-input');"));
  // The zoom may change after the field appears, so it is polled. Comparing with == is exact here,
  // as 1.5 has an exact binary form.
  EXPECT_TRUE(pump_until([&] { return webkit_web_view_get_zoom_level(view) == 1.5; }))
      << webkit_web_view_get_zoom_level(view);
  // The web view's storage outlives this window: leave it as a fresh start has it.
  js(view, "localStorage.removeItem('zelt-zoom-factor'); return true;");
  webkit_web_view_set_zoom_level(view, 1.0);
}

}  // namespace
}  // namespace zelt::testing
