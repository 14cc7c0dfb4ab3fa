#pragma once
// A user's hands on the real window: the pointer moved to an element and
// clicked, and keys typed, sent to the web view as GDK events the way the X
// server delivers them, so the page sees trusted events (a click that may
// open a file picker, keys that type into the focused field).
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace zelt::testing {

// Moves the pointer to (x, y), in the page's CSS pixels, and clicks the first button there.
void click_at(WebKitWebView* view, double x, double y);

// Scrolls the first shown element that matches the selector (and, when `text`
// is given, whose trimmed text is that) into view and clicks its centre, once
// there is one that nothing covers: a click lands only where a person could
// click. False when there is none after 20 s.
bool pointer_click(WebKitWebView* view, const std::string& selector, const std::string& text = "");

// Moves the pointer to (x, y), in the page's CSS pixels, without a press.
void move_pointer(WebKitWebView* view, double x, double y);

// Presses the first button at (x, y), moves the pointer to (to_x, to_y) in
// steps with the button held, and lets go there (CSS pixels, as click_at).
void drag_to(WebKitWebView* view, double x, double y, double to_x, double to_y);

// One key pressed and let go with these modifiers held.
void press_key(WebKitWebView* view, guint keyval, GdkModifierType modifiers = static_cast<GdkModifierType>(0));
// One key pressed and let go in another window of the program (a dialog over "main").
void press_key_in(GtkWidget* window, guint keyval);

// Types the text key by key into whatever has the focus; "\n" presses Return.
// In a text field each key is seen to change it before the next is sent;
// false when one does not within 5 s.
bool type_text(WebKitWebView* view, const std::string& text);

}  // namespace zelt::testing
