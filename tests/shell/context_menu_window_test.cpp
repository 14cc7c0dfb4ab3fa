// Right-clicks in the real window, at 1440×900, 1000×700 and 900×600 (a window
// each) with the sidebar, the chat and the properties panel open: on a workspace tree row
// the page's own menu offers the row's actions; on selected text the menu has
// Copy alone, in a field Cut, Copy, Paste and Select All; on plain text no
// menu shows at all, and none ever offers Reload, Back, Forward or Stop. The
// menus are kept as pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "commands/identity.h"
#include "core/json.h"
#include "shell/support/pointer_events.h"
#include "shell/support/page_value.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/window_sizes.h"

namespace zelt::testing {
namespace {

namespace fs = std::filesystem;

// What WebKit's menu held when it showed, as its entries' names; heard after
// the shell's own handler, so only a menu that shows is heard at all.
struct ShownMenu {
  int times = 0;
  std::vector<std::string> entries;
};

std::string entry_name(WebKitContextMenuItem* item) {
  if (webkit_context_menu_item_is_separator(item)) return "-";
  switch (webkit_context_menu_item_get_stock_action(item)) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT: return "Cut";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY: return "Copy";
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE: return "Paste";
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL: return "Select All";
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD: return "Reload";
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK: return "Back";
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD: return "Forward";
    case WEBKIT_CONTEXT_MENU_ACTION_STOP: return "Stop";
    default: return "action " + std::to_string(webkit_context_menu_item_get_stock_action(item));
  }
}

gboolean hear_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer data) {
  auto* seen = static_cast<ShownMenu*>(data);

  ++seen->times;
  seen->entries.clear();
  for (GList* at = webkit_context_menu_get_items(menu); at; at = at->next)
    seen->entries.push_back(entry_name(WEBKIT_CONTEXT_MENU_ITEM(at->data)));
  return FALSE;
}

// The native menu WebKit popped up, if one is on the screen.
GtkWidget* shown_native_menu() {
  GtkWidget* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* at = all; at && !found; at = at->next) {
    GtkWidget* window = GTK_WIDGET(at->data);
    if (!gtk_widget_get_visible(window) || gtk_window_get_window_type(GTK_WINDOW(window)) != GTK_WINDOW_POPUP) continue;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    if (child && GTK_IS_MENU(child)) found = child;
  }
  g_list_free(all);
  return found;
}

// One window per size: WebKit takes one native menu after another in a window
// only when each follows a real pointer, which the test's events are not.
class ContextMenuWindowTest : public ::testing::TestWithParam<WindowSize> {
 protected:
  ShellFixture fx;
  ShownMenu seen;

  // The centre of the element the script names, in the view's coordinates.
  std::pair<double, double> centre_of(WebKitWebView* view, const std::string& element) {
    Json at = page_value(view, "const r = (" + element + ").getBoundingClientRect(); return [r.left + Math.min(r.width / 2, 40), r.top + r.height / 2];");
    return {at[0].get<double>(), at[1].get<double>()};
  }

  // A right-click where no menu may show: the time a menu would take to come.
  void right_click(WebKitWebView* view, const std::string& element) {
    auto [x, y] = centre_of(view, element);

    click_view(view, x, y, 3);
    pump_for(std::chrono::milliseconds(400));
  }

  // A right-click that shows WebKit's menu, the `nth` of the test: true once it is on the screen.
  bool right_click_for_menu(WebKitWebView* view, const std::string& element, int nth) {
    auto [x, y] = centre_of(view, element);
    click_view(view, x, y, 3);
    return pump_until([&] { return seen.times >= nth && shown_native_menu() != nullptr; });
  }

  // The window with the native menu drawn where it shows; the menu then closes.
  void keep_native_menu(WebKitWebView* view, const std::string& name) {
    GtkWidget* menu = shown_native_menu();
    EXPECT_NE(menu, nullptr) << name;
    GdkPixbuf* picture = window_picture(fx, view);
    ASSERT_NE(picture, nullptr);
    if (menu) {
      draw_over(picture, fx, gtk_widget_get_toplevel(menu));
      gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
      EXPECT_TRUE(pump_until([] { return shown_native_menu() == nullptr; }));
    }
    EXPECT_TRUE(save_picture(picture, name));
  }
};

TEST_P(ContextMenuWindowTest, EachPlaceOffersItsOwnMenuAndNoneOffersReload) {
  fx.prepare();
  const std::string me = load_or_create_identity(fx.core(), fx.data_dir()).id;
  const fs::path folder = fx.data_dir() / "workspace" / me;
  fs::create_directories(folder / "notes");
  std::ofstream(folder / "notes" / "pump-down.md") << "# Pump-down\n";
  std::ofstream(folder / "manual.pdf") << "%PDF-1.4\n%%EOF\n";

  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.ws-section');"));
  page_value(view, "localStorage.setItem('zelt-theme', 'light'); return true;");
  webkit_web_view_reload(view);
  wait_loaded(view);
  ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.ws-list [data-path]').length === 2;"));
  ASSERT_TRUE(open_all_panels(view));
  g_signal_connect(view, "context-menu", G_CALLBACK(hear_menu), &seen);
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('[data-stage-layer=\"main\"] .main-view p');"));

  const std::string row = "document.querySelector('[data-path=\"notes\"]')";
  const std::string text = "document.querySelector('[data-stage-layer=\"main\"] .main-view p')";
  const std::string field = "document.querySelector('.ws-search-field')";
  const char* page_menu = "return [...document.querySelectorAll('.popup-menu [role=menuitem]')].map((b) => b.textContent);";

  const WindowSize& size = GetParam();
  ASSERT_TRUE(resize_main(fx, view, size));
  {
    // A tree row: the page's menu with the folder's actions; WebKit's never shows.
    seen = {};
    right_click(view, row);
    ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.popup-menu');"));
    EXPECT_EQ(page_value(view, page_menu), Json::array({"New file in folder", "New folder in folder", "Rename", "Delete"}));
    EXPECT_EQ(page_value(view, "return document.querySelector('.popup-menu').getAttribute('aria-label');"), Json("Actions for notes"));
    EXPECT_EQ(seen.times, 0);
    EXPECT_TRUE(save_window_picture(fx, view, std::string("context-menu-row-") + size.name + ".png"));
    page_value(view, "document.querySelector('.popup-menu').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })); return true;");
    ASSERT_TRUE(wait_for_script(view, "return !document.querySelector('.popup-menu');"));

    // Plain text: no menu at all.
    page_value(view, "getSelection().removeAllRanges(); return true;");
    right_click(view, text);
    EXPECT_EQ(seen.times, 0);
    EXPECT_EQ(shown_native_menu(), nullptr);
    EXPECT_EQ(page_value(view, "return !!document.querySelector('.popup-menu');"), Json(false));

    // Selected text: Copy alone.
    page_value(view, "getSelection().selectAllChildren(" + text + "); return true;");
    EXPECT_TRUE(right_click_for_menu(view, text, 1));
    EXPECT_EQ(seen.times, 1);
    EXPECT_EQ(seen.entries, (std::vector<std::string>{"Copy"}));
    keep_native_menu(view, std::string("context-menu-text-") + size.name + ".png");

    // A field: its editing entries.
    page_value(view, "getSelection().removeAllRanges(); " + field + ".focus(); return true;");
    EXPECT_TRUE(right_click_for_menu(view, field, 2));
    EXPECT_EQ(seen.times, 2);
    EXPECT_EQ(seen.entries, (std::vector<std::string>{"Cut", "Copy", "Paste", "-", "Select All"}));
    keep_native_menu(view, std::string("context-menu-field-") + size.name + ".png");
    // The page is still the one that was loaded: nothing reloaded it.
    EXPECT_EQ(page_value(view, "return !!document.querySelector('.tab-bar') && performance.getEntriesByType('navigation').length;"), Json(1));
  }
}

INSTANTIATE_TEST_SUITE_P(AtEverySize, ContextMenuWindowTest, ::testing::ValuesIn(kCheckedSizes),
                         [](const ::testing::TestParamInfo<WindowSize>& size) { return std::string("w") + std::to_string(size.param.width); });

}  // namespace
}  // namespace zelt::testing
