// The window's frame under Xvfb: the start gate, the personal space's rows
// written through the bridge, the panel row and its stages, a swap by
// dragging that keeps the chat's content, the console copy in the native
// log, and the theme kept in local storage across a reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "commands/identity.h"
#include "core/files.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "shell/support/shell_fixture.h"
#include "support/build_paths.h"

namespace zelt::testing {
namespace {

// Records every text the start gate shows, from before the page's own scripts run.
constexpr const char* kGateRecorder = R"JS(
  window.__gateTexts = [];
  new MutationObserver(() => {
    const gate = document.querySelector('.gate');
    const text = gate ? gate.textContent : null;
    if (text && window.__gateTexts[window.__gateTexts.length - 1] !== text) window.__gateTexts.push(text);
  }).observe(document, { childList: true, subtree: true, characterData: true });
)JS";

// Checks the frame from three sides: the page's own elements, the rows the page stores, and the
// files it leaves in the data folder. A case starts with open_frame, since the window and its page
// must exist before a script can run. From there js reads or changes the page, rows queries the
// database through the same db_execute command table call, and wait_for bridges the time until an
// effect shows. What is left on window, such as __chatInput or __beforeReload, carries state from
// one script to a later one and is lost when the document is replaced.
class FrameTest : public ::testing::Test {
 protected:
  ShellFixture fx;

  // Opens "main" and waits until the frame replaced the gate.
  WebKitWebView* open_frame(bool record_gate = false) {
    WebKitWebView* view = fx.open_main();
    if (record_gate) {
      // A user script takes effect only for documents loaded after it was added, and open_main has
      // already loaded one. The reload below therefore runs the gate a second time, now with the
      // recorder in place from the document's start.
      WebKitUserScript* script = webkit_user_script_new(kGateRecorder, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
      // The content manager holds its own reference, so the one from webkit_user_script_new is
      // given back here.
      webkit_user_script_unref(script);
      webkit_web_view_reload(view);
      wait_loaded(view);
    }
    EXPECT_TRUE(wait_for(view, "return !!document.querySelector('[data-stage-layer=\"chat\"] .chat-input');"));
    return view;
  }

  // A failing script is retried like a false one, because an element the condition reads may not
  // exist yet. The result must be the JSON value true itself.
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

  // The answer is a list of rows, each a list of column values in the order of the SELECT, so one
  // row with two columns compares as [[a, b]]. The params fill the question marks in order.
  Json rows(const std::string& sql, const Json& params) {
    auto answer = call_sync(fx.core(), "db_execute",
                            Json{{"args", {{"sql", sql}, {"params", params}, {"method", "all"}}}});
    EXPECT_TRUE(answer.ok) << answer.value.dump();
    return answer.value["rows"];
  }
};

TEST_F(FrameTest, TheGateShowsLoadingThenTheFrameWithTheInstallationsIdentity) {
  WebKitWebView* view = open_frame(true);
  // Read only after the frame is up, from the same data folder; the ids compared below hold only
  // if this yields the identity the page was given.
  auto identity = load_or_create_identity(fx.core(), fx.data_dir());
  // The recorder drops empty texts and direct repeats, so a single entry means it saw the gate
  // show no other text, such as an error, before the frame came.
  EXPECT_EQ(js(view, "return window.__gateTexts;"), Json::array({"Loading..."}));
  EXPECT_TRUE(wait_for(view, "return !!document.querySelector('[data-stage-layer=\"main\"] .start-pane .start-brand');"));
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('.section-bar .section')].map((b) => b.textContent);"),
            Json::array({"Workspace", "Troubleshoot", "Knowledge", "Documents", "Search"}));
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('[data-panel-id]')].map((p) => p.dataset.panelId);"),
            Json::array({"sidebar", "stage-left", "stage-right"}));
  EXPECT_EQ(js(view, "return document.querySelector('[data-panel-group-id]').dataset.panelGroupId;"),
            Json("zelt-h-layout"));

  // The personal space's rows, written by the page through the bridge.
  std::string name = identity.login.empty() ? "You" : identity.login;
  // The id doubles as the slug. Without a login the name falls back to "You", which gives "You's
  // workspace".
  EXPECT_EQ(rows("SELECT name, slug FROM organizations WHERE id = ?", Json::array({identity.id})),
            Json::array({Json::array({name + "'s workspace", identity.id})}));
  // The personal space uses one id for both the user and the organization, so org_id equals the
  // user's own id.
  EXPECT_EQ(rows("SELECT org_id, name, role FROM users WHERE id = ?", Json::array({identity.id})),
            Json::array({Json::array({identity.id, name, "engineer"})}));
  EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/frame-window.png"));
}

TEST_F(FrameTest, TheSidebarAndTheChatStartAtTheirShares) {
  WebKitWebView* view = open_frame();
  // The row is fitted to the window's width once it has been measured, and the
  // chat's layer follows its slot a frame later: wait for both before reading.
  EXPECT_TRUE(wait_for(view,
                       "const w = (s) => document.querySelector(s)?.getBoundingClientRect().width ?? 0;"
                       "const slot = w('[data-panel-id=\"stage-right\"]');"
                       "return w('[data-panel-id=\"sidebar\"]') >= 255.5 && slot > 0 &&"
                       "  Math.abs(w('[data-stage-layer=\"chat\"]') / slot - 1) <= 0.01;"));
  auto shares = js(view,
                   "const w = (s) => document.querySelector(s).getBoundingClientRect().width;"
                   "const all = w('[data-panel-group-id=\"zelt-h-layout\"]');"
                   "return { sidebar: w('[data-panel-id=\"sidebar\"]'), all,"
                   "         chat: w('[data-panel-id=\"stage-right\"]') / all,"
                   "         layer: w('[data-stage-layer=\"chat\"]') / w('[data-panel-id=\"stage-right\"]') };");
  // Its share, or the width its section bar and header buttons need when the share gives less.
  const double all = shares["all"].get<double>();
  // With a row 1440 wide, 15% is 216, so the 256 minimum wins; with 2000 it is 300 and the share
  // wins. The tolerance is 1% of the row, 14.4 at 1440, so this line alone would accept a sidebar
  // of 242.
  EXPECT_NEAR(shares["sidebar"].get<double>(), std::max(0.15 * all, 256.0), 0.01 * all) << shares.dump();
  // Holds the minimum tightly, which the wide tolerance above does not; the half pixel leaves room
  // for rounding.
  EXPECT_GE(shares["sidebar"].get<double>(), 255.5) << shares.dump();
  // The chat's share is taken of the whole row, sidebar included: 0.24 of 1440 is about 346, and
  // 331 to 360 passes.
  EXPECT_NEAR(shares["chat"].get<double>(), 0.24, 0.01) << shares.dump();
  // The chat's content floats exactly over its slot.
  EXPECT_NEAR(shares["layer"].get<double>(), 1.0, 0.01) << shares.dump();
}

TEST_F(FrameTest, TextTypedIntoTheChatSurvivesASwapByDraggingItsHandle) {
  WebKitWebView* view = open_frame();
  // The value goes in through the prototype's own setter, past any setter a page framework has put
  // on the element, so that the input event is seen as a real change. The element itself is kept
  // on window for the identity check after the swap.
  auto typed = js(view,
                  "const input = document.querySelector('.chat-input');"
                  // Typed as a person types: the chat's field keeps what its input events said.
                  "input.focus(); Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(input, 'Why does the RF match drift?');"
                  "input.dispatchEvent(new Event('input', { bubbles: true })); window.__chatInput = input;"
                  "return input.value;");
  ASSERT_EQ(typed, Json("Why does the RF match drift?"));
  // The drag goes leftwards, so it proves a swap only if the main stage holds the left slot
  // beforehand.
  auto before = js(view, "return document.querySelector('[data-panel-id=\"stage-left\"] [data-stage-slot]').dataset.stageSlot;");
  ASSERT_EQ(before, Json("main"));

  // Drag the chat's handle leftwards over the main stage and let go.
  auto dragged = js(view,
                    "const handle = document.querySelector('[data-swap-handle=\"chat\"]');"
                    "const h = handle.getBoundingClientRect();"
                    "const main = document.querySelector('[data-stage-layer=\"main\"]').getBoundingClientRect();"
                    "const x = h.left + h.width / 2, y = h.top + h.height / 2;"
                    "const at = (type, cx) => new PointerEvent(type, { bubbles: true, cancelable: true, button: 0,"
                    "  buttons: type === 'pointerup' ? 0 : 1, pointerId: 1, isPrimary: true, clientX: cx, clientY: y });"
                    "handle.dispatchEvent(at('pointerdown', x));"
                    "for (let i = 1; i <= 10; i++) window.dispatchEvent(at('pointermove', x - (main.width * 0.8) * i / 10));"
                    "window.dispatchEvent(at('pointerup', x - main.width * 0.8));"
                    "return true;");
  // True only says that the events were sent. The press goes to the handle, but the moves and the
  // release go to window. Ten equal steps cover 80% of the main stage's width: if that is 800, the
  // pointer travels 640 in steps of 64. The release repeats the last position.
  ASSERT_EQ(dragged, Json(true));
  EXPECT_TRUE(wait_for(view,
                       "return document.querySelector('[data-panel-id=\"stage-left\"] [data-stage-slot]')?.dataset.stageSlot"
                       " === 'chat';"));
  // The slot changes hands first and the floating layer follows it, so the layout gets a moment
  // before positions are compared to within a pixel.
  pump_for(std::chrono::milliseconds(200));
  // Comparing the element itself matters: a rebuilt field could show the same text and still have
  // lost its focus or caret. The empty transform shows that no offset from the drag is left on the
  // layer.
  auto after = js(view,
                  "const input = document.querySelector('.chat-input');"
                  "const left = (s) => document.querySelector(s).getBoundingClientRect().left;"
                  "const slot = document.querySelector('[data-stage-slot=\"chat\"]').getBoundingClientRect();"
                  "const layer = document.querySelector('[data-stage-layer=\"chat\"]').getBoundingClientRect();"
                  "return { same: input === window.__chatInput, text: input.value,"
                  "  chatLeftOfMain: left('[data-stage-layer=\"chat\"]') < left('[data-stage-layer=\"main\"]'),"
                  "  overSlot: Math.abs(layer.left - slot.left) < 1 && Math.abs(layer.width - slot.width) < 1,"
                  "  styles: document.querySelector('[data-stage-layer=\"chat\"]').style.transform };");
  EXPECT_TRUE(json_equal_strict(after, Json{{"same", true}, {"text", "Why does the RF match drift?"},
                                            {"chatLeftOfMain", true}, {"overSlot", true}, {"styles", ""}}))
      << after.dump();
  EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/frame-swapped.png"));
}

TEST_F(FrameTest, AConsoleWarningOfThePageReachesTheNativeLog) {
  WebKitWebView* view = open_frame();
  // The object is passed as a second argument to check that it arrives as compact JSON, {"n":7},
  // one space after the message, and not as [object Object].
  js(view, "console.warn('[probe] the frame test speaks', { n: 7 }); return true;");
  std::string found;
  // The line reaches the file some time after the script returns, so the folder is read afresh on
  // each try. All files are searched, so the log's file name does not matter here; one that cannot
  // be read is passed over.
  EXPECT_TRUE(pump_until([&] {
    for (const auto& entry : std::filesystem::directory_iterator(fx.data_dir() / "logs")) {
      auto text = read_file(entry.path());
      if (text && text->find("[probe] the frame test speaks {\"n\":7}") != std::string::npos) return true;
    }
    return false;
  }));
}

TEST_F(FrameTest, TheStoredThemeHoldsAcrossAReload) {
  WebKitWebView* view = open_frame();
  // The web view's storage outlives one window: the last case leaves it light.
  for (auto [theme, dark] : {std::pair{"dark", true}, std::pair{"light", false}}) {
    // The marker lives on the old document's window and vanishes with it, which lets the wait
    // below tell the two documents apart.
    js(view, std::string("localStorage.setItem('zelt-theme', '") + theme + "'); window.__beforeReload = true; return true;");
    webkit_web_view_reload(view);
    wait_loaded(view);
    // The new document, not the old one still shown while the reload starts.
    EXPECT_TRUE(wait_for(view, "return !window.__beforeReload && !!document.querySelector('.chat-input');"));
    EXPECT_EQ(js(view, "return document.documentElement.classList.contains('dark');"), Json(dark)) << theme;
    // Local storage belongs to an origin, so the theme can hold only while the page keeps being
    // served from this same one.
    EXPECT_EQ(js(view, "return document.location.origin + ' ' + localStorage.getItem('zelt-theme');"),
              Json(std::string("zelt-app://localhost ") + theme));
    if (dark) EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/frame-dark.png"));
  }
}

TEST_F(FrameTest, TheTitleBarIsMutedWhileTheWindowIsInTheBackground) {
  WebKitWebView* view = open_frame();
  GtkWidget* window = fx.shell().windows().find("main")->toplevel;
  // Hands GTK a made-up focus event, so the case depends on neither a window manager nor real
  // input focus. gdk_event_free releases the event's window, which is why the event is given a
  // reference of its own. The toplevel must be realized, or it has no GDK window yet.
  auto send_focus = [&](bool in) {
    GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
    event->focus_change.type = GDK_FOCUS_CHANGE;
    event->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    event->focus_change.in = in ? TRUE : FALSE;
    gtk_widget_send_focus_change(window, event);
    gdk_event_free(event);
  };
  send_focus(false);
  EXPECT_TRUE(wait_for(view, "return document.querySelector('.app').classList.contains('blurred');"));
  // Focus returns in the same case to show that the muted look is also taken away again.
  send_focus(true);
  EXPECT_TRUE(wait_for(view, "return !document.querySelector('.app').classList.contains('blurred');"));
}

}  // namespace
}  // namespace zelt::testing
