// The panel row in the real window with the sidebar, the chat and the
// properties panel open over a note: the window made smaller, 1440×900 to
// 1000×700 to 900×600, and larger again, gives every panel its width back,
// the sidebar never under its 256 px meanwhile. A sidebar dragged wider by
// the pointer keeps that width after the window was small, and one dragged to
// its least width in a smaller window is 256 px again in the large one. Each
// size is kept as a picture.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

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

constexpr double kSidebarMinPx = 256;

class PanelWidthsWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;

  WebKitWebView* open_note_with_every_panel() {
    fx.prepare();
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

}  // namespace
}  // namespace zelt::testing
