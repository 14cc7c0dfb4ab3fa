/*
 * Makes GDK events by hand and passes them to GTK's dispatcher inside this process. pointer_event
 * fills in the window and position, its callers add the button or the wheel direction, and deliver
 * sets the device, dispatches the event and frees it.
 */
#include "shell/support/pointer_events.h"

#include <initializer_list>

namespace zelt::testing {

namespace {

GdkDevice* mouse() { return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())); }

// Takes over the event: it is freed here, so a caller needs a new one for each delivery.
void deliver(GdkEvent* event) {
  gdk_event_set_device(event, mouse());
  gtk_main_do_event(event);
  gdk_event_free(event);
}

GdkEvent* pointer_event(WebKitWebView* view, GdkEventType type, double x, double y) {
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view));
  int ox = 0, oy = 0;
  gdk_window_get_origin(window, &ox, &oy);
  GdkEvent* event = gdk_event_new(type);
  if (type == GDK_MOTION_NOTIFY) {
    // The event owns a reference to its window, which gdk_event_free drops; without this one the
    // view's window would lose a reference with each event.
    event->motion.window = GDK_WINDOW(g_object_ref(window));
    event->motion.time = GDK_CURRENT_TIME;
    event->motion.x = x;
    event->motion.y = y;
    // Root coordinates add the window's origin on the screen: with the origin at 100, x = 20 gives
    // 120.
    event->motion.x_root = ox + x;
    event->motion.y_root = oy + y;
  } else if (type == GDK_SCROLL) {
    event->scroll.window = GDK_WINDOW(g_object_ref(window));
    event->scroll.time = GDK_CURRENT_TIME;
    event->scroll.x = x;
    event->scroll.y = y;
    event->scroll.x_root = ox + x;
    event->scroll.y_root = oy + y;
  } else {
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    event->button.x_root = ox + x;
    event->button.y_root = oy + y;
  }
  return event;
}

}  // namespace

void click_view(WebKitWebView* view, double x, double y, guint button) {
  // The pointer goes there first, as a hand moves it.
  deliver(pointer_event(view, GDK_MOTION_NOTIFY, x, y));
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = pointer_event(view, type, x, y);
    event->button.button = button;
    // The state tells what was held just before the event, so the release carries a button mask
    // and the press carries none.
    if (type == GDK_BUTTON_RELEASE) event->button.state = button == 3 ? GDK_BUTTON3_MASK : GDK_BUTTON1_MASK;
    deliver(event);
  }
}

void scroll_view(WebKitWebView* view, double x, double y, bool down) {
  GdkEvent* event = pointer_event(view, GDK_SCROLL, x, y);
  event->scroll.direction = down ? GDK_SCROLL_DOWN : GDK_SCROLL_UP;
  deliver(event);
}

}  // namespace zelt::testing
