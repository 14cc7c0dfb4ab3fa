// The main window under Xvfb shows one title bar, the page's own: the empty
// widget that stands in for the system's bar takes no room and draws nothing,
// and the window keeps its client-side frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "core/json.h"
#include "shell/support/shell_fixture.h"
#include "support/build_paths.h"

namespace zelt::testing {
namespace {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

Rgb css_colour(const std::string& text) {
  std::smatch m;
  static const std::regex kRgb(R"(rgba?\((\d+),\s*(\d+),\s*(\d+))");
  if (!std::regex_search(text, m, kRgb)) return {-1, -1, -1};
  return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
}

Rgb pixel(GdkPixbuf* image, int x, int y) {
  const guchar* p = gdk_pixbuf_get_pixels(image) + y * gdk_pixbuf_get_rowstride(image) + x * gdk_pixbuf_get_n_channels(image);
  return {p[0], p[1], p[2]};
}

bool near(Rgb a, Rgb b) { return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2; }

std::string text(Rgb c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

class TitleBarTest : public ::testing::Test {
 protected:
  ShellFixture fx;

  bool wait_for(WebKitWebView* view, const std::string& condition) {
    return pump_until([&] {
      auto r = run_js(view, condition);
      return r.ok && r.value == Json(true);
    });
  }
};

TEST_F(TitleBarTest, TheWindowShowsThePagesTitleBarWithNoEmptyStripAboveIt) {
  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for(view, "return !!document.querySelector('.titlebar .titlebar-brand');"));
  GtkWidget* toplevel = fx.shell().windows().find("main")->toplevel;
  GtkWidget* bar = gtk_window_get_titlebar(GTK_WINDOW(toplevel));
  ASSERT_NE(bar, nullptr);
  // The frame stays the window's own: its decorations are not turned off.
  EXPECT_TRUE(gtk_window_get_decorated(GTK_WINDOW(toplevel)));
  pump_for(std::chrono::milliseconds(500));

  // The stand-in bar asks for no height (GTK still gives a shown widget at
  // least one pixel, which the page covers), and the view begins at its top:
  // above the page lies only the frame's own inset.
  int wanted_height = -1, natural_height = -1;
  gtk_widget_get_preferred_height(bar, &wanted_height, &natural_height);
  EXPECT_EQ(wanted_height, 0);
  EXPECT_EQ(natural_height, 0);
  GtkAllocation bar_box;
  gtk_widget_get_allocation(bar, &bar_box);
  EXPECT_LE(bar_box.height, 1);
  int view_x = -1, view_y = -1;
  ASSERT_TRUE(gtk_widget_translate_coordinates(GTK_WIDGET(view), toplevel, 0, 0, &view_x, &view_y));
  EXPECT_EQ(view_y, bar_box.y);
  EXPECT_EQ(view_x, bar_box.x);

  GdkPixbuf* image = capture_window(toplevel, view);
  ASSERT_NE(image, nullptr);
  Json page = run_js(view,
                     "const bar = document.querySelector('.titlebar');"
                     "const quick = document.querySelector('.quick-ask').getBoundingClientRect();"
                     "return { colour: getComputedStyle(bar).backgroundColor, gap: Math.round(quick.left) - 8 };")
                  .value;
  EXPECT_TRUE(gdk_pixbuf_save(image, (std::string(zelt::testing::build_dir()) + "/window-frame.png").c_str(), "png", nullptr, nullptr));
  // The first row inside the frame, left of Quick Ask, is the page's bar.
  Rgb want = css_colour(page["colour"].get<std::string>());
  Rgb got = pixel(image, view_x + page["gap"].get<int>(), view_y);
  EXPECT_TRUE(near(got, want)) << "first row " << text(got) << ", the page's title bar " << text(want);
  g_object_unref(image);
}

}  // namespace
}  // namespace zelt::testing
