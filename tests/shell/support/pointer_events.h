#pragma once
// Real pointer events for the window's view, as GDK delivers them from the
// mouse: a right-click, a wheel turn. The page gets them through WebKit as a
// person's, so WebKit's own reactions (its context menu) happen too.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace zelt::testing {

// A press and release of the button at the view's point (CSS pixels at zoom 1).
void click_view(WebKitWebView* view, double x, double y, guint button);
// One wheel step down (or up) at the view's point.
void scroll_view(WebKitWebView* view, double x, double y, bool down);

}  // namespace zelt::testing
