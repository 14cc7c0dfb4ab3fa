#pragma once
// The window sizes the desktop behaviour is checked at (the size it opens
// at, a laptop's, and the smallest it allows), with the helpers to set one,
// to open the frame's panels as a user does, and to keep a picture of the
// whole window.
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/support/shell_fixture.h"

namespace zelt::testing {

struct WindowSize {
  int width;
  int height;
  const char* name;  // "1440x900", for the pictures' names
};

inline constexpr WindowSize kCheckedSizes[] = {{1440, 900, "1440x900"}, {1000, 700, "1000x700"}, {900, 600, "900x600"}};

// Resizes "main" and waits until the page is laid out at that size and its
// panel row has settled there.
bool resize_main(ShellFixture& fx, WebKitWebView* view, const WindowSize& size);
// Opens the sidebar, the chat and the properties panel by their buttons, each only when closed.
bool open_all_panels(WebKitWebView* view);
// The whole window, frame included, as "{build folder}/{name}".
bool save_window_picture(ShellFixture& fx, WebKitWebView* view, const std::string& name);
// The whole window as a picture (the caller unrefs it), null when it cannot be drawn.
GdkPixbuf* window_picture(ShellFixture& fx, WebKitWebView* view);
// Draws a window of the program that shows over "main" (a menu, a dialog) where it is on the screen.
void draw_over(GdkPixbuf* picture, ShellFixture& fx, GtkWidget* shown);
// Writes the picture as "{build folder}/{name}" and lets it go.
bool save_picture(GdkPixbuf* picture, const std::string& name);

}  // namespace zelt::testing
