// The tab bar in the real window with the sidebar, the chat and the
// properties panel open: ten notes opened from the tree at 1440×900, then the
// window at 1000×700 and at its smallest, 900×600. At every size the active
// tab is whole in sight, every tab is in the list at the strip's end, a tab
// picked there comes into sight, and the wheel scrolls the strip. A tab
// picked at the strip's right end stays whole, its × under the pointer, when
// the sidebar opens and narrows the strip; at the end the × is clicked. Each
// size is kept as a picture with the list open, and with the sidebar opened
// again over a tab at the strip's end.
#include <gtest/gtest.h>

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

constexpr const char* kNotes[] = {
    "Chamber pump-down after a vent.md", "Gate valve bonnet seal.md", "RF match tuning at low power.md",
    "Load lock leak check.md", "Wafer chuck helium backside cooling.md", "Turbo pump bearing noise.md",
    "Endpoint detection drift.md", "Throttle valve hunting.md", "Mass flow controller zero offset.md",
    "Robot teach positions after the gripper change.md"};

// Where the strip and its active tab are, for a failure's message.
constexpr const char* kStripPlaces = R"JS(
  const s = document.querySelector('.tab-list');
  const strip = s.getBoundingClientRect();
  const tab = document.querySelector('.tab.active').getBoundingClientRect();
  return [strip.left, strip.right, tab.left, tab.right, s.scrollLeft, s.clientWidth, s.scrollWidth];
)JS";

// Whether the active tab is whole inside the visible strip. The strip
// scrolls by whole pixels, so a tab as wide as the strip may sit less than a
// pixel past one end.
constexpr const char* kActiveInSight = R"JS(
  const strip = document.querySelector('.tab-list').getBoundingClientRect();
  const tab = document.querySelector('.tab.active').getBoundingClientRect();
  return tab.left >= strip.left - 1 && tab.right <= strip.right + 1;
)JS";

// The centre of the active tab's ×, when the pointer there would press it: the
// × is inside the strip's visible part and nothing covers it.
constexpr const char* kActiveClose = R"JS(
  const strip = document.querySelector('.tab-list').getBoundingClientRect();
  const close = document.querySelector('.tab.active .tab-close');
  const r = close.getBoundingClientRect();
  const x = r.left + r.width / 2, y = r.top + r.height / 2;
  const top = document.elementFromPoint(x, y);
  if (r.left < strip.left - 1 || r.right > strip.right + 1 || !top || !close.contains(top)) return null;
  return [x, y];
)JS";

// The title of the first tab cut at the strip's right end.
constexpr const char* kFirstCutAtRight = R"JS(
  const strip = document.querySelector('.tab-list').getBoundingClientRect();
  const tab = [...document.querySelectorAll('.tab-list .tab')].find((t) => t.getBoundingClientRect().right > strip.right + 1);
  return tab ? tab.title : null;
)JS";

// Picks a tab by its title in the list at the strip's end, by the pointer.
bool pick_from_list(WebKitWebView* view, const std::string& title) {
  if (!pointer_click(view, "button[aria-label=\"All open tabs\"]")) return false;
  if (!wait_for_script(view, "return document.querySelectorAll('.tab-list-menu [role=menuitem]').length > 0;")) return false;
  if (!pointer_click(view, ".tab-list-menu [role=menuitem]", title)) return false;
  return wait_for_script(view, "return document.querySelector('.tab.active')?.title === " + Json(title).dump() + ";");
}

class TabStripWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
};

TEST_F(TabStripWindowTest, TenTabsStayReachableAtEveryWindowSize) {
  fx.prepare();
  const std::string me = load_or_create_identity(fx.core(), fx.data_dir()).id;
  const fs::path folder = fx.data_dir() / "workspace" / me;
  fs::create_directories(folder);
  for (const char* name : kNotes) std::ofstream(folder / name) << "# " << fs::path(name).stem().string() << "\n";

  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.ws-section');"));
  page_value(view, "localStorage.setItem('zelt-theme', 'light'); return true;");
  webkit_web_view_reload(view);
  wait_loaded(view);
  ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.ws-list [data-path]').length === 10;"));
  ASSERT_TRUE(open_all_panels(view));

  // Each note opened from the tree, as a click opens it.
  for (const char* name : kNotes) {
    const std::string row = "document.querySelector('[data-path=' + JSON.stringify(" + Json(name).dump() + ") + '] .ws-row-open')";
    ASSERT_EQ(page_value(view, "const b = " + row + "; if (!b) return false; b.click(); return true;"), Json(true)) << name;
    ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.tab.active')?.dataset.tabId === " + Json(std::string("ws-") + name).dump() + ";"))
        << name;
  }
  EXPECT_EQ(page_value(view, "return document.querySelectorAll('.tab-list .tab').length;"), Json(10));

  for (const auto& size : kCheckedSizes) {
    SCOPED_TRACE(size.name);
    ASSERT_TRUE(resize_main(fx, view, size));
    // The strip cannot hold ten tabs: the last one opened is active and whole in sight.
    EXPECT_EQ(page_value(view, "const s = document.querySelector('.tab-list'); return s.scrollWidth > s.clientWidth;"), Json(true));
    EXPECT_EQ(page_value(view, "return document.querySelector('.tab.active .tab-title').textContent;"),
              Json("Robot teach positions after the gripper change.md"));
    EXPECT_TRUE(wait_for_script(view, kActiveInSight)) << page_value(view, kStripPlaces).dump();
    // A long title is cut with an ellipsis, its whole text the tooltip.
    EXPECT_EQ(page_value(view,
                         "const t = document.querySelector('.tab.active .tab-title');"
                         "return [getComputedStyle(t).textOverflow, t.scrollWidth > t.clientWidth, t.closest('.tab').title];"),
              Json::array({"ellipsis", true, "Robot teach positions after the gripper change.md"}));

    // The list at the strip's end holds every tab; the first one picked there comes into sight.
    ASSERT_EQ(page_value(view, "document.querySelector('button[aria-label=\"All open tabs\"]').click(); return true;"), Json(true));
    ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.tab-list-menu [role=menuitem]').length === 10;"));
    EXPECT_EQ(page_value(view,
                         "const m = document.querySelector('.tab-list-menu').getBoundingClientRect();"
                         "return m.left >= 0 && m.right <= innerWidth && m.top >= 0 && m.bottom <= innerHeight;"),
              Json(true));
    EXPECT_TRUE(save_window_picture(fx, view, std::string("tab-strip-") + size.name + ".png"));
    ASSERT_EQ(page_value(view, "document.querySelectorAll('.tab-list-menu [role=menuitem]')[0].click(); return true;"), Json(true));
    ASSERT_TRUE(wait_for_script(view, "return !document.querySelector('.tab-list-menu');"));
    EXPECT_EQ(page_value(view, "return document.querySelector('.tab.active .tab-title').textContent;"), Json("Chamber pump-down after a vent.md"));
    EXPECT_TRUE(wait_for_script(view, kActiveInSight)) << page_value(view, kStripPlaces).dump();
    EXPECT_EQ(page_value(view, "return document.querySelector('.tab-list').scrollLeft;"), Json(0));

    // The wheel over the strip scrolls it sideways.
    page_value(view,
               "document.querySelector('.tab-list').dispatchEvent(new WheelEvent('wheel', { deltaY: 200, bubbles: true, cancelable: true }));"
               "return true;");
    EXPECT_TRUE(wait_for_script(view, "return document.querySelector('.tab-list').scrollLeft > 0;"));

    // The first tab cut at the right, picked in the list, comes to the strip's right end; the sidebar
    // closed and opened again by the pointer narrows the strip, and the tab stays whole with its × free.
    ASSERT_TRUE(pointer_click(view, ".titlebar-tool[aria-label^=\"Toggle Sidebar\"][aria-pressed=\"true\"]"));
    ASSERT_TRUE(wait_for_script(view, "return !document.querySelector('[data-panel-id=\"sidebar\"]');"));
    ASSERT_TRUE(pick_from_list(view, "Chamber pump-down after a vent.md"));
    const Json cut = page_value(view, kFirstCutAtRight);
    ASSERT_TRUE(cut.is_string()) << page_value(view, kStripPlaces).dump();
    ASSERT_TRUE(pick_from_list(view, cut.get<std::string>()));
    EXPECT_TRUE(wait_for_script(view, kActiveInSight)) << page_value(view, kStripPlaces).dump();
    const double before = page_value(view, "return document.querySelector('.tab-list').clientWidth;").get<double>();
    ASSERT_TRUE(pointer_click(view, ".titlebar-tool[aria-label^=\"Toggle Sidebar\"][aria-pressed=\"false\"]"));
    ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.tab-list').clientWidth < " + Json(before).dump() + ";"));
    EXPECT_TRUE(wait_for_script(view, kActiveInSight)) << page_value(view, kStripPlaces).dump();
    EXPECT_TRUE(wait_for_script(view, "return (() => {" + std::string(kActiveClose) + "})() !== null;")) << page_value(view, kStripPlaces).dump();
    EXPECT_EQ(page_value(view, "return document.querySelector('.tab.active').title;"), cut);
    EXPECT_TRUE(save_window_picture(fx, view, std::string("tab-strip-sidebar-") + size.name + ".png"));

    // Back to the last tab, by the list, for the next size.
    page_value(view, "document.querySelector('button[aria-label=\"All open tabs\"]').click(); return true;");
    ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.tab-list-menu [role=menuitem]').length === 10;"));
    page_value(view, "document.querySelectorAll('.tab-list-menu [role=menuitem]')[9].click(); return true;");
    ASSERT_TRUE(wait_for_script(view, kActiveInSight)) << page_value(view, kStripPlaces).dump();
  }

  // The active tab's × pressed by the pointer closes it.
  const Json close = page_value(view, kActiveClose);
  ASSERT_TRUE(close.is_array()) << page_value(view, kStripPlaces).dump();
  click_at(view, close[0].get<double>(), close[1].get<double>());
  EXPECT_TRUE(wait_for_script(view, "return document.querySelectorAll('.tab-list .tab').length === 9;"));
  EXPECT_EQ(page_value(view, "return [...document.querySelectorAll('.tab-list .tab')].some((t) => t.title === " +
                                 Json(kNotes[9]).dump() + ");"),
            Json(false));
}

}  // namespace
}  // namespace zelt::testing
