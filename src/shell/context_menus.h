#pragma once
// The right-click menu of the window's view: WebKit's own menu cut down to
// what the place offers (desktop/context_menu), or no menu at all.
#include <webkit2/webkit2.h>

namespace zelt::shell {

// Connected to the view's "context-menu" signal.
gboolean trim_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event, WebKitHitTestResult* hit,
                           gpointer data);

}  // namespace zelt::shell
