/*
 * Brings the "main" window to a known size with its panels open, then turns it into a PNG. Sizes
 * and panels are driven through GTK and page scripts, and each step waits for the page to show the
 * result, so a picture is taken after resize_main and open_all_panels have returned true. A
 * picture is a GdkPixbuf passed from window_picture, optionally through draw_over, which paints
 * into it in place, to save_picture, which releases it.
 */
#include "shell/support/window_sizes.h"

#include <algorithm>
#include <cstdio>

#include "support/build_paths.h"

namespace zelt::testing {

bool resize_main(ShellFixture& fx, WebKitWebView* view, const WindowSize& size) {
  const auto* window = fx.shell().windows().find("main");
  if (!window) return false;
  // GTK carries out the resize later, from the main loop, so the page's own inner size is what
  // shows that it has arrived.
  gtk_window_resize(GTK_WINDOW(window->toplevel), size.width, size.height);
  const std::string laid_out = "return innerWidth === " + std::to_string(size.width) + " && innerHeight === " +
                               std::to_string(size.height) + ";";
  if (!wait_for_script(view, laid_out)) return false;
  // The panel row is fitted to the new width a render later (the sidebar is
  // held at its pixel minimum) and each stage's layer then follows its slot;
  // a loaded machine shows those steps frames apart. Settled is when the
  // sidebar has its minimum, every shown layer sits on its slot, and nothing
  // of the row moved over two frames.
  const char* settled = R"JS(
    const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; };
    const row = () => [...document.querySelectorAll('[data-panel-id], [data-stage-slot], [data-stage-layer]')]
      .filter((e) => e.style.display !== 'none').map(box).flat().map(Math.round).join(',');
    const sidebar = document.querySelector('[data-panel-id="sidebar"]');
    if (sidebar && sidebar.getBoundingClientRect().width < 255.5) return false;
    for (const layer of document.querySelectorAll('[data-stage-layer]')) {
      const slot = document.querySelector(`[data-stage-slot="${layer.dataset.stageLayer}"]`);
      if (!slot || layer.style.display === 'none') continue;
      if (box(layer).some((v, i) => Math.abs(v - box(slot)[i]) > 1)) return false;
    }
    const before = row();
    for (let i = 0; i < 2; i++) await new Promise((r) => requestAnimationFrame(r));
    return row() === before;
  )JS";
  // Positions are compared with a pixel of slack: a layer at 256.4 over a slot at 255.6 counts as
  // settled, one at 257 does not. A page without a sidebar skips the width check.
  if (wait_for_script(view, settled)) return true;
  // What stayed unsettled, for the failure's message.
  auto shown = run_js(view, R"JS(
    const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height].map(Math.round).join(','); };
    return [...document.querySelectorAll('[data-panel-id], [data-stage-slot], [data-stage-layer]')]
      .map((e) => (e.dataset.panelId ?? ('slot ' + (e.dataset.stageSlot ?? '')) + (e.dataset.stageLayer ? ' layer ' + e.dataset.stageLayer : '')) + (e.style.display === 'none' ? ' hidden' : '') + ' ' + box(e)).join('; ');
  )JS");
  std::fprintf(stderr, "resize_main: the panel row did not settle at %s: %s\n", size.name, shown.value.dump().c_str());
  return false;
}

bool open_all_panels(WebKitWebView* view) {
  // Each button is pressed once it shows: a page that has just started draws them a while apart.
  const char* press = R"JS(
    const tool = (start) => [...document.querySelectorAll('.titlebar-tool')].find((b) => b.getAttribute('aria-label').startsWith(start));
    if (!tool('Toggle Sidebar') || !tool('Toggle Chat')) return false;
    for (const start of ['Toggle Sidebar', 'Toggle Chat'])
      if (tool(start).getAttribute('aria-pressed') !== 'true') tool(start).click();
    return true;
  )JS";
  // The script clicks nothing until both buttons exist, and then returns true at once. A false
  // answer therefore never follows a click, and asking again cannot toggle a panel shut.
  if (!wait_for_script(view, press)) return false;
  if (!wait_for_script(view, "return !!document.querySelector('button[aria-label=\"Show the inspector\"], button[aria-label=\"Hide the inspector\"]');"))
    return false;
  // The label names what a click would do, so "Show" is found only while the inspector is closed;
  // when it is open the ?. makes this a no-op.
  run_js(view, "document.querySelector('button[aria-label=\"Show the inspector\"]')?.click(); return true;");
  return wait_for_script(view,
                         "return !!document.querySelector('[data-panel-id=\"sidebar\"]') &&"
                         " !!document.querySelector('button[aria-label=\"Hide the inspector\"]');");
}

GdkPixbuf* window_picture(ShellFixture& fx, WebKitWebView* view) {
  // Keeps the main loop turning so that drawing still under way can finish before the capture.
  pump_for(std::chrono::milliseconds(400));
  const auto* window = fx.shell().windows().find("main");
  return window ? capture_window(window->toplevel, view) : nullptr;
}

void draw_over(GdkPixbuf* picture, ShellFixture& fx, GtkWidget* shown) {
  const auto* main = fx.shell().windows().find("main");
  // A widget has no GdkWindow until it is realized, and the origins below need one.
  if (!picture || !main || !shown || !gtk_widget_get_window(shown)) return;
  int wx = 0, wy = 0, sx = 0, sy = 0;
  gdk_window_get_origin(gtk_widget_get_window(main->toplevel), &wx, &wy);
  gdk_window_get_origin(gtk_widget_get_window(shown), &sx, &sy);
  const int w = gtk_widget_get_allocated_width(shown), h = gtk_widget_get_allocated_height(shown);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  // Renders the widget into a surface of its own instead of reading the screen, so whatever covers
  // it there does not matter.
  gtk_widget_draw(shown, cr);
  cairo_destroy(cr);
  GdkPixbuf* drawn = gdk_pixbuf_get_from_surface(surface, 0, 0, w, h);
  cairo_surface_destroy(surface);
  // Screen origins become a place in the picture: main at (100, 50) and a menu at (300, 90) give x
  // = 200, y = 40.
  const int x = std::max(0, sx - wx), y = std::max(0, sy - wy);
  // The composited area must lie inside the picture, so the overhang is cut: a menu 200 wide at x
  // = 800 in a picture 900 wide keeps cw = 100. Nothing is drawn when no width or height is left.
  const int cw = std::min(w, gdk_pixbuf_get_width(picture) - x), ch = std::min(h, gdk_pixbuf_get_height(picture) - y);
  if (drawn && cw > 0 && ch > 0) gdk_pixbuf_composite(drawn, picture, x, y, cw, ch, x, y, 1, 1, GDK_INTERP_NEAREST, 255);
  if (drawn) g_object_unref(drawn);
}

bool save_picture(GdkPixbuf* picture, const std::string& name) {
  if (!picture) return false;
  const std::string path = std::string(build_dir()) + "/" + name;
  const bool saved = gdk_pixbuf_save(picture, path.c_str(), "png", nullptr, nullptr);
  // The reference is dropped even when saving failed, so the caller must not use or unref the
  // picture afterwards.
  g_object_unref(picture);
  return saved;
}

bool save_window_picture(ShellFixture& fx, WebKitWebView* view, const std::string& name) {
  // A null picture passes straight through and comes back as false.
  return save_picture(window_picture(fx, view), name);
}

}  // namespace zelt::testing
