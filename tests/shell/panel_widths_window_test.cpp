// The panel row in the real window with the sidebar, the chat and the
// properties panel open over a note: the window made smaller, 1440×900 to
// 1000×700 to 900×600, and larger again, gives every panel its width back,
// the sidebar never under its 256 px meanwhile. A sidebar dragged wider by
// the pointer keeps that width after the window was small, and one dragged to
// its least width in a smaller window is 256 px again in the large one. In a
// stage too narrow for the note and the properties beside it, the panel folds
// to its switch, which brings it over the note, and Escape folds it again; the
// chat's composer keeps every button whole with the own model's name in it.
// Each size is kept as a picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "command_table/calls.h"
#include "commands/identity.h"
#include "core/json.h"
#include "shell/support/page_value.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/user_input.h"
#include "shell/support/window_sizes.h"

namespace zelt::testing {
namespace {

namespace fs = std::filesystem;

// The widths of the sidebar, the main stage and the chat stage, and of the properties panel when shown.
constexpr const char* kRowWidths = R"JS(
  const width = (selector) => Math.round(document.querySelector(selector)?.getBoundingClientRect().width ?? 0);
  return { sidebar: width('[data-panel-id="sidebar"]'), main: width('[data-stage-slot="main"]'), chat: width('[data-stage-slot="chat"]'),
           properties: width('.property-panel') };
)JS";

// Where the sidebar's separator is: the middle of the first separator of the row.
constexpr const char* kSidebarSeparator = R"JS(
  const r = document.querySelector('.panel-row > .separator').getBoundingClientRect();
  return [r.left + r.width / 2, r.top + r.height / 2];
)JS";

// The main stage's room: its width, the note column's, the text's, where the properties panel is and what its switch says.
constexpr const char* kStageRoom = R"JS(
  const width = (selector) => Math.round(document.querySelector(selector)?.getBoundingClientRect().width ?? 0);
  const panel = document.querySelector('.main-stage .property-panel');
  const toggle = document.querySelector('.main-stage .inspector-toggle');
  return { stage: width('.main-stage'), column: width('.main-stage .main-column'), text: width('.main-stage .note-prose'),
           panel: panel ? (panel.classList.contains('over') ? 'over' : 'beside') : 'folded', switch: toggle.getAttribute('aria-label') };
)JS";

// The properties panel over the note: whether it is inside the stage, and has the file's facts in it.
constexpr const char* kPanelOver = R"JS(
  const panel = document.querySelector('.main-stage .property-panel.over');
  if (!panel) return null;
  const p = panel.getBoundingClientRect(), s = document.querySelector('.main-stage').getBoundingClientRect();
  return [p.left >= s.left - 1 && p.right <= s.right + 1 && p.bottom <= s.bottom + 1, panel.textContent.includes('Path')];
)JS";

// The composer's buttons that are cut by the chat's edge or covered.
constexpr const char* kComposerCut = R"JS(
  const chat = document.querySelector('[data-stage-layer="chat"] .stage').getBoundingClientRect();
  const cut = [];
  for (const b of document.querySelectorAll('[data-stage-layer="chat"] .chat-composer-row button, [data-stage-layer="chat"] .chat-composer-row .chat-depth-button')) {
    const r = b.getBoundingClientRect();
    if (r.width === 0) continue;
    const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    if (r.left < chat.left || r.right > chat.right || r.bottom > chat.bottom || !top || !(b === top || b.contains(top)))
      cut.push(b.getAttribute('aria-label') || b.textContent.trim());
  }
  return cut;
)JS";

constexpr double kSidebarMinPx = 256;
constexpr double kNoteRoomPx = 480;

class PanelWidthsWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;

  WebKitWebView* open_note_with_every_panel(bool own_model = false) {
    fx.prepare();
    if (own_model) {
      // A model server of the user's own, by a long model name, that the composer names.
      Json config{{"base_url", "http://127.0.0.1:9/v1"}, {"model", "qwen2.5-coder-32b-instruct-q4_k_m"}, {"context_window", 32768}, {"tools", true}};
      if (!call_sync(fx.core(), "own_model_set_config", Json{{"args", {{"config", config}, {"key", nullptr}}}}).ok) return nullptr;
    }
    const std::string me = load_or_create_identity(fx.core(), fx.data_dir()).id;
    const fs::path folder = fx.data_dir() / "workspace" / me;
    fs::create_directories(folder);
    std::ofstream(folder / "Chamber pump-down after a vent.md") << "# Chamber pump-down after a vent\n\nRough to 50 mTorr, then the turbo.\n";
    WebKitWebView* view = fx.open_main();
    if (!wait_for_script(view, "return !!document.querySelector('.ws-section [data-path]');")) return nullptr;
    page_value(view, "localStorage.setItem('zelt-theme', 'light'); return true;");
    webkit_web_view_reload(view);
    wait_loaded(view);
    if (!wait_for_script(view, "return !!document.querySelector('.ws-list [data-path] .ws-row-open');")) return nullptr;
    if (!open_all_panels(view)) return nullptr;
    if (!pointer_click(view, ".ws-list [data-path] .ws-row-open")) return nullptr;
    if (!wait_for_script(view, "return !!document.querySelector('.note-prose');")) return nullptr;
    return view;
  }

  Json widths(WebKitWebView* view) { return page_value(view, kRowWidths); }

  void drag_sidebar_separator(WebKitWebView* view, double by) {
    const Json at = page_value(view, kSidebarSeparator);
    ASSERT_TRUE(at.is_array()) << at.dump();
    const double x = at[0].get<double>(), y = at[1].get<double>();
    drag_to(view, x, y, x + by, y);
    pump_for(std::chrono::milliseconds(300));
  }
};

// Whether two widths are the same, give or take the row's rounding.
::testing::AssertionResult about(const Json& got, const Json& wanted, const char* key) {
  const double a = got[key].get<double>(), b = wanted[key].get<double>();
  if (std::abs(a - b) <= 2) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << key << " is " << a << " px, was " << b << " px; now " << got.dump() << ", before " << wanted.dump();
}

TEST_F(PanelWidthsWindowTest, AWindowMadeSmallAndLargeAgainGivesEveryPanelItsWidthBack) {
  WebKitWebView* view = open_note_with_every_panel();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(resize_main(fx, view, kCheckedSizes[0]));
  pump_for(std::chrono::milliseconds(300));
  const Json large = widths(view);
  EXPECT_GE(large["sidebar"].get<double>(), kSidebarMinPx - 1) << large.dump();

  // Down to the smallest window and up again, each size kept as a picture.
  for (const auto& size : {kCheckedSizes[1], kCheckedSizes[2], kCheckedSizes[1], kCheckedSizes[0]}) {
    SCOPED_TRACE(size.name);
    ASSERT_TRUE(resize_main(fx, view, size));
    pump_for(std::chrono::milliseconds(300));
    const Json now = widths(view);
    EXPECT_GE(now["sidebar"].get<double>(), kSidebarMinPx - 1) << now.dump();
    EXPECT_GT(now["main"].get<double>(), 0) << now.dump();
    EXPECT_TRUE(save_window_picture(fx, view, std::string("panel-widths-") + size.name + ".png"));
  }
  const Json back = widths(view);
  EXPECT_TRUE(about(back, large, "sidebar"));
  EXPECT_TRUE(about(back, large, "main"));
  EXPECT_TRUE(about(back, large, "chat"));

  // The sidebar dragged 120 px wider keeps that width after the smallest window.
  drag_sidebar_separator(view, 120);
  const Json wider = widths(view);
  EXPECT_NEAR(wider["sidebar"].get<double>(), large["sidebar"].get<double>() + 120, 4) << wider.dump();
  ASSERT_TRUE(resize_main(fx, view, kCheckedSizes[2]));
  pump_for(std::chrono::milliseconds(300));
  EXPECT_GE(widths(view)["sidebar"].get<double>(), kSidebarMinPx - 1);
  ASSERT_TRUE(resize_main(fx, view, kCheckedSizes[0]));
  pump_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(about(widths(view), wider, "sidebar"));

  // Dragged a little wider and back to its least width in the 1000 px window (256 to 290 px there), it
  // is 256 px in the large one.
  ASSERT_TRUE(resize_main(fx, view, kCheckedSizes[1]));
  pump_for(std::chrono::milliseconds(300));
  drag_sidebar_separator(view, 25);
  EXPECT_GT(widths(view)["sidebar"].get<double>(), kSidebarMinPx + 10) << widths(view).dump();
  drag_sidebar_separator(view, -60);
  EXPECT_NEAR(widths(view)["sidebar"].get<double>(), kSidebarMinPx, 2) << widths(view).dump();
  ASSERT_TRUE(resize_main(fx, view, kCheckedSizes[0]));
  pump_for(std::chrono::milliseconds(300));
  EXPECT_NEAR(widths(view)["sidebar"].get<double>(), kSidebarMinPx, 2) << widths(view).dump();
}

TEST_F(PanelWidthsWindowTest, ANarrowStageFoldsThePropertiesToTheirSwitchAndTheChatKeepsItsButtons) {
  WebKitWebView* view = open_note_with_every_panel(true);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('[data-stage-layer=\"chat\"] .chat-depth-button');"));
  for (const auto& size : kCheckedSizes) {
    SCOPED_TRACE(size.name);
    ASSERT_TRUE(resize_main(fx, view, size));
    pump_for(std::chrono::milliseconds(300));
    const Json room = page_value(view, kStageRoom);
    std::printf("[ panel widths ] %s: main stage %d px, note column %d px, text %d px, properties %s\n", size.name,
                room["stage"].get<int>(), room["column"].get<int>(), room["text"].get<int>(), room["panel"].get<std::string>().c_str());
    // The properties stay beside the note only while the note keeps 480 px; else the note has the whole stage.
    if (room["panel"] == Json("beside")) {
      EXPECT_GE(room["column"].get<double>(), kNoteRoomPx) << room.dump();
    } else {
      EXPECT_EQ(room["panel"], Json("folded")) << room.dump();
      EXPECT_GE(room["column"].get<double>(), room["stage"].get<double>() - 2) << room.dump();
      EXPECT_EQ(room["switch"], Json("Show the inspector")) << room.dump();
      // Its switch brings it over the note; Escape folds it again and the focus is back at the switch.
      ASSERT_TRUE(pointer_click(view, ".main-stage .inspector-toggle"));
      ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.main-stage .property-panel.over');"));
      EXPECT_EQ(page_value(view, kPanelOver), Json::array({true, true}));
      EXPECT_EQ(page_value(view, "return document.querySelector('.main-stage .inspector-toggle').getAttribute('aria-label');"), Json("Hide the inspector"));
      EXPECT_TRUE(save_window_picture(fx, view, std::string("properties-over-") + size.name + ".png"));
      press_key(view, GDK_KEY_Escape);
      EXPECT_TRUE(wait_for_script(view, "return !document.querySelector('.main-stage .property-panel');"));
      EXPECT_EQ(page_value(view, "return document.activeElement?.classList.contains('inspector-toggle') ?? false;"), Json(true));
    }
    EXPECT_EQ(page_value(view, kComposerCut), Json::array()) << size.name;
    EXPECT_TRUE(save_window_picture(fx, view, std::string("note-room-") + size.name + ".png"));
  }
}

}  // namespace
}  // namespace zelt::testing
