/*
 * Plays a person's mouse and keyboard on the view, with events made by hand and passed to GTK in
 * this process. The pointer functions take page coordinates, which to_window turns into window
 * ones, and the main loop is pumped after each event so that WebKit can pass it on before the
 * next. pointer_click finds its target by script and then uses click_at; type_text sends each
 * character through press_key and watches the field's value. Unlike a script's click(), this input
 * reaches whatever lies under the pointer or holds the focus.
 */
#include "shell/support/user_input.h"

#include <glib.h>

#include "core/json.h"
#include "shell/support/shell_fixture.h"

namespace zelt::testing {

namespace {

// Real times, a few milliseconds apart: the view counts two presses close in
// time and place as a double click.
guint32 event_time() { return static_cast<guint32>(g_get_monotonic_time() / 1000); }

GdkDevice* pointer_of(GtkWidget* widget) {
  return gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
}

// `state` is what was held just before the event: nothing for a press, the first button's mask for
// the moves of a drag and for the release. Any type but a motion is filled in as an event of the
// first button, so other kinds would need a branch of their own.
void send_pointer_event(GtkWidget* widget, GdkEventType type, double x, double y, guint state) {
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkEvent* event = gdk_event_new(type);
  gint root_x = 0, root_y = 0;
  // Only the root position is cut to whole pixels, 10.7 to 10; the window position keeps its
  // fraction.
  gdk_window_get_root_coords(window, static_cast<gint>(x), static_cast<gint>(y), &root_x, &root_y);
  if (type == GDK_MOTION_NOTIFY) {
    event->motion.window = GDK_WINDOW(g_object_ref(window));
    event->motion.time = event_time();
    event->motion.x = x;
    event->motion.y = y;
    event->motion.x_root = root_x;
    event->motion.y_root = root_y;
    event->motion.state = state;
  } else {
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.time = event_time();
    event->button.x = x;
    event->button.y = y;
    event->button.x_root = root_x;
    event->button.y_root = root_y;
    event->button.button = 1;
    event->button.state = state;
  }
  gdk_event_set_device(event, pointer_of(widget));
  gdk_event_set_source_device(event, pointer_of(widget));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// The keycode and group come from the keymap's first entry for the key value. A key that the
// layout lacks is sent with zeros there, and its key value alone tells what it is.
void send_key_event(GtkWidget* widget, GdkEventType type, guint keyval, guint state) {
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  GdkDisplay* display = gtk_widget_get_display(widget);
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count);
  GdkEvent* event = gdk_event_new(type);
  // The reference belongs to the event and is dropped by gdk_event_free.
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
  event->key.send_event = FALSE;
  event->key.time = event_time();
  event->key.state = state;
  event->key.keyval = keyval;
  event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
  event->key.group = count > 0 ? static_cast<guint8>(keys[0].group) : 0;
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
  gtk_main_do_event(event);
  gdk_event_free(event);
  g_free(keys);
}

// Whether the keyboard needs Shift for this key (the keymap's second level).
bool needs_shift(GtkWidget* widget, guint keyval) {
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gtk_widget_get_display(widget)), keyval, &keys, &count);
  // Level 0 is the plain key and level 1 the shifted one: on a US layout "a" is at level 0 and "A"
  // at level 1. Only the first entry is looked at, the same one that send_key_event takes.
  const bool shift = count > 0 && keys[0].level == 1;
  g_free(keys);
  return shift;
}

// The view's point in its window for the page's point (CSS pixels at the view's zoom).
void to_window(GtkWidget* widget, double zoom, double& x, double& y) {
  // A widget without a window of its own draws in its parent's, so its offset there is added after
  // the zoom. At zoom 1.5 the point (100, 40) becomes (150, 60), and with the widget at (0, 30) it
  // ends as (150, 90).
  x *= zoom;
  y *= zoom;
  if (!gtk_widget_get_has_window(widget)) {
    GtkAllocation box;
    gtk_widget_get_allocation(widget, &box);
    x += box.x;
    y += box.y;
  }
}

}  // namespace

void click_at(WebKitWebView* view, double x, double y) {
  GtkWidget* widget = GTK_WIDGET(view);
  // The page's pixels are the view's times its zoom.
  to_window(widget, webkit_web_view_get_zoom_level(view), x, y);
  // The move comes first so that the page has the pointer over the target before the press. The
  // pauses let each event reach the web process, with a longer one at the end for what the click
  // sets off.
  send_pointer_event(widget, GDK_MOTION_NOTIFY, x, y, 0);
  pump_for(std::chrono::milliseconds(30));
  send_pointer_event(widget, GDK_BUTTON_PRESS, x, y, 0);
  pump_for(std::chrono::milliseconds(30));
  send_pointer_event(widget, GDK_BUTTON_RELEASE, x, y, GDK_BUTTON1_MASK);
  pump_for(std::chrono::milliseconds(60));
}

void move_pointer(WebKitWebView* view, double x, double y) {
  GtkWidget* widget = GTK_WIDGET(view);
  to_window(widget, webkit_web_view_get_zoom_level(view), x, y);
  send_pointer_event(widget, GDK_MOTION_NOTIFY, x, y, 0);
  pump_for(std::chrono::milliseconds(30));
}

void drag_to(WebKitWebView* view, double x, double y, double to_x, double to_y) {
  GtkWidget* widget = GTK_WIDGET(view);
  const double zoom = webkit_web_view_get_zoom_level(view);
  to_window(widget, zoom, x, y);
  // to_window changes its arguments in place, so from here on both points are in window
  // coordinates.
  to_window(widget, zoom, to_x, to_y);
  send_pointer_event(widget, GDK_MOTION_NOTIFY, x, y, 0);
  pump_for(std::chrono::milliseconds(30));
  send_pointer_event(widget, GDK_BUTTON_PRESS, x, y, 0);
  pump_for(std::chrono::milliseconds(30));
  constexpr int kSteps = 12;
  for (int i = 1; i <= kSteps; ++i) {
    // The way is covered in equal steps with the button held, so the page sees a drag and not a
    // jump: from 0 to 120 the moves go to 10, 20 and so on. The last step is the target itself,
    // where the release follows.
    send_pointer_event(widget, GDK_MOTION_NOTIFY, x + (to_x - x) * i / kSteps, y + (to_y - y) * i / kSteps, GDK_BUTTON1_MASK);
    pump_for(std::chrono::milliseconds(20));
  }
  send_pointer_event(widget, GDK_BUTTON_RELEASE, to_x, to_y, GDK_BUTTON1_MASK);
  pump_for(std::chrono::milliseconds(60));
}

bool pointer_click(WebKitWebView* view, const std::string& selector, const std::string& text) {
  // Answers the centre of the first match that has a size, or null; an empty `text` accepts any
  // text. The rectangle is read again after the scroll, which may have moved the element: left 40
  // and width 100 give x = 90. The hit test wants the element or something inside it at that
  // point, so one covered by an overlay is not clicked.
  const std::string find =
      "const shown = (e) => { const r = e.getBoundingClientRect(); return r.width > 0 && r.height > 0; };"
      "const el = [...document.querySelectorAll(" + Json(selector).dump() + ")].find((e) => shown(e) && (" +
      Json(text).dump() + " === '' || e.textContent.trim() === " + Json(text).dump() + "));"
      "if (!el) return null;"
      "el.scrollIntoView({ block: 'center', inline: 'center' });"
      "const r = el.getBoundingClientRect();"
      "const x = r.left + r.width / 2, y = r.top + r.height / 2;"
      "const top = document.elementFromPoint(x, y);"
      "if (!top || !(el === top || el.contains(top))) return null;"
      "return [x, y];";
  // A person clicks once the element shows; a loaded machine draws it a while after the step that made it.
  JsResult at;
  // Null is not an array, so the search is repeated until the element can be hit or pump_until's
  // default 20 seconds are over.
  if (!pump_until([&] {
        at = run_js(view, find);
        return at.ok && at.value.is_array();
      }))
    return false;
  click_at(view, at.value[0].get<double>(), at.value[1].get<double>());
  return true;
}

void press_key(WebKitWebView* view, guint keyval, GdkModifierType modifiers) {
  GtkWidget* widget = GTK_WIDGET(view);
  // GTK passes a window's key events to its focused widget, so the view must hold the focus before
  // the key goes out.
  if (!gtk_widget_has_focus(widget)) gtk_widget_grab_focus(widget);
  send_key_event(widget, GDK_KEY_PRESS, keyval, modifiers);
  pump_for(std::chrono::milliseconds(15));
  send_key_event(widget, GDK_KEY_RELEASE, keyval, modifiers);
  pump_for(std::chrono::milliseconds(15));
}

// Leaves the focus alone, so the key goes to whatever is focused in that window, which must
// already have its GDK window.
void press_key_in(GtkWidget* window, guint keyval) {
  send_key_event(window, GDK_KEY_PRESS, keyval, 0);
  pump_for(std::chrono::milliseconds(15));
  send_key_event(window, GDK_KEY_RELEASE, keyval, 0);
  pump_for(std::chrono::milliseconds(15));
}

bool type_text(WebKitWebView* view, const std::string& text) {
  GtkWidget* widget = GTK_WIDGET(view);
  // The focused field's text so far, so that each key is seen to arrive before the next goes.
  const std::string typed = "return document.activeElement?.value ?? null;";
  const gchar* at = text.c_str();
  const gchar* end = at + text.size();
  while (at < end) {
    // Steps by whole characters and not bytes, so "é" is one key; the text must be valid UTF-8.
    const gunichar c = g_utf8_get_char(at);
    at = g_utf8_next_char(at);
    // A newline has to be named as the Return key, since gdk_unicode_to_keyval does not turn it
    // into that.
    const guint keyval = c == '\n' ? GDK_KEY_Return : c == ' ' ? GDK_KEY_space : gdk_unicode_to_keyval(c);
    const JsResult before = run_js(view, typed);
    press_key(view, keyval, needs_shift(widget, keyval) ? GDK_SHIFT_MASK : static_cast<GdkModifierType>(0));
    // Return may leave the value as it was, for example by submitting a form, so its arrival is
    // not awaited. Nor is it where the focused element has no text value to compare.
    if (c == '\n' || !before.ok || !before.value.is_string()) continue;
    // Any change of the value counts as arrival. A key the field does not take, say at its maximum
    // length, leaves the value alone, and after 5 seconds the typing stops with false, the earlier
    // characters staying in place.
    const bool arrived = pump_until([&] {
      const JsResult now = run_js(view, typed);
      return now.ok && now.value != before.value;
    }, std::chrono::seconds(5));
    if (!arrived) return false;
  }
  pump_for(std::chrono::milliseconds(50));
  return true;
}

}  // namespace zelt::testing
