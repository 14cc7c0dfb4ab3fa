/*
 * Runs a real shell window inside the test process and lets tests call WebKit's asynchronous
 * functions as if they were synchronous. pump_until is the base: it turns the main loop until a
 * condition holds, and scripts, page loads and snapshots all wait through it, so their callbacks
 * run during those waits. ShellFixture builds the core first and the shell on top of it, and takes
 * them down the other way round. capture_window joins GTK's drawing of the frame with the page's
 * snapshot.
 */
#include "shell/support/shell_fixture.h"

#include <cairo.h>

#include <memory>
#include <utility>

#include "platform/linux_core.h"
#include "platform/linux_paths.h"
#include "seed/setup.h"
#include "shell/shell_hidden_windows.h"

namespace zelt::testing {

namespace {

void init_gtk_once() {
  // The initializer of a local static runs once, so all fixtures in a process share one gtk_init.
  static bool done = [] {
    gtk_init(nullptr, nullptr);
    return true;
  }();
  (void)done;
}

}  // namespace

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  // The condition is asked before the clock, so one that already holds succeeds whatever the
  // limit. It may pump the loop itself, as wait_for_script's does.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // The iteration does not block, so the limit is still checked when no event comes; the 2 ms
    // sleep keeps an idle wait from spinning.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return true;
}

void pump_for(std::chrono::milliseconds time) {
  auto end = std::chrono::steady_clock::now() + time;
  pump_until([&] { return std::chrono::steady_clock::now() > end; }, time + std::chrono::seconds(1));
}

JsResult run_js(WebKitWebView* view, const std::string& body, const char* world, std::chrono::milliseconds limit) {
  // Shared with the callback: a script still running when the wait gives up
  // answers later into this state, not into a returned stack frame.
  struct State {
    bool done = false;
    JsResult result;
  };
  auto state = std::make_shared<State>();
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), static_cast<gssize>(body.size()), nullptr, world, nullptr, nullptr,
      [](GObject* object, GAsyncResult* res, gpointer data) {
        // The callback was given a heap copy of the shared_ptr and deletes it on leaving, so the
        // state lives until both the waiter and the callback are done with it.
        std::unique_ptr<std::shared_ptr<State>> held(static_cast<std::shared_ptr<State>*>(data));
        State* s = held->get();
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(object), res, &error);
        if (error) {
          s->result.error = error->message;
          g_error_free(error);
        } else {
          s->result.ok = true;
          // Undefined has no JSON form: a body that returns nothing is still ok, with the default
          // value.
          if (value && !jsc_value_is_undefined(value)) {
            char* json = jsc_value_to_json(value, 0);
            s->result.value = json ? Json::parse(json) : Json();
            g_free(json);
          }
        }
        if (value) g_object_unref(value);
        s->done = true;
      },
      new std::shared_ptr<State>(state));
  // The late answer is built apart from the state, which the callback may still fill in.
  if (!pump_until([&] { return state->done; }, limit)) {
    JsResult late;
    late.error = "the script did not finish in time";
    return late;
  }
  return state->result;
}

bool wait_for_script(WebKitWebView* view, const std::string& condition, std::chrono::milliseconds limit) {
  return pump_until(
      [&] {
        // Each poll is a whole run_js with its own limit of 20 seconds, and the outer limit is
        // checked only between polls, so a script that hangs can stretch the wait beyond it. A
        // script that throws counts as not yet true.
        auto r = run_js(view, condition);
        return r.ok && r.value == Json(true);
      },
      limit);
}

bool wait_loaded(WebKitWebView* view) {
  // A view that has not begun to load is not loading either, so it must also have an address.
  return pump_until([&] { return !webkit_web_view_is_loading(view) && webkit_web_view_get_uri(view); });
}

namespace {

// The visible part of the view as the web process drew it; null on failure.
cairo_surface_t* view_snapshot(WebKitWebView* view) {
  struct State {
    bool done = false;
    cairo_surface_t* surface = nullptr;
    // Frees a snapshot that arrives after the wait gave up. On success the exchange below has
    // emptied the field, and the caller owns the surface.
    ~State() {
      if (surface) cairo_surface_destroy(surface);
    }
  };
  auto state = std::make_shared<State>();
  webkit_web_view_get_snapshot(
      view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* object, GAsyncResult* res, gpointer data) {
        std::unique_ptr<std::shared_ptr<State>> held(static_cast<std::shared_ptr<State>*>(data));
        (*held)->surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(object), res, nullptr);
        (*held)->done = true;
      },
      new std::shared_ptr<State>(state));
  if (!pump_until([&] { return state->done; })) return nullptr;
  return std::exchange(state->surface, nullptr);
}

}  // namespace

bool save_snapshot(WebKitWebView* view, const std::string& path) {
  cairo_surface_t* surface = view_snapshot(view);
  if (!surface) return false;
  bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

GdkPixbuf* capture_window(GtkWidget* toplevel, WebKitWebView* view) {
  // The frame is drawn afresh by GTK; the page comes from the web process's
  // own snapshot, since under Xvfb neither the X server's copy nor a redraw
  // of the view holds what the page shows.
  int width = gtk_widget_get_allocated_width(toplevel);
  int height = gtk_widget_get_allocated_height(toplevel);
  int view_x = 0, view_y = 0;
  // GTK gives a widget without an allocation the size 1 by 1, so that counts as not laid out yet.
  if (!gtk_widget_get_mapped(toplevel) || width <= 1 || height <= 1 ||
      !gtk_widget_translate_coordinates(GTK_WIDGET(view), toplevel, 0, 0, &view_x, &view_y))
    return nullptr;
  cairo_surface_t* page = view_snapshot(view);
  if (!page) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(toplevel, cr);
  // Painted after the frame, at the view's offset in the window, so that the page covers whatever
  // GTK drew there.
  cairo_set_source_surface(cr, page, view_x, view_y);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(page);
  // The pixbuf holds its own copy of the pixels, so the surface can go.
  GdkPixbuf* image = gdk_pixbuf_get_from_surface(surface, 0, 0, width, height);
  cairo_surface_destroy(surface);
  return image;
}

ShellFixture::ShellFixture() : ShellFixture(AppConfig{}) {}

ShellFixture::ShellFixture(AppConfig config, std::shared_ptr<platform::SecretStore> secrets)
    : data_dir_(root_.path() / "data") {
  init_gtk_once();
  // The core and the shell are handed this same sink.
  events_ = std::make_shared<shell::WindowEventSink>();
  CoreDeps deps;
  deps.paths = std::make_shared<platform::FixedAppPaths>(data_dir_);
  deps.events = events_;
  deps.windows = std::make_shared<shell::ShellHiddenWindows>();
  deps.config = std::move(config);
  deps.secrets = std::move(secrets);
  core_ = std::make_unique<Core>(platform::with_linux_seams(std::move(deps)));
  context_ = desktop::build_app_context(desktop::embedded_assets());
  shell_ = std::make_unique<shell::DesktopShell>(*core_, context_, events_, nullptr);
}

ShellFixture::~ShellFixture() {
  // The shell goes while the core and the context it was built on still exist. The loop then runs
  // for 50 ms so that work the closing has queued is handled before the core is destroyed too.
  shell_.reset();
  pump_for(std::chrono::milliseconds(50));
}

void ShellFixture::prepare() {
  if (prepared_) return;
  setup_app(*core_);
  // Set only after the set-up returns, so one that throws can be tried again.
  prepared_ = true;
}

WebKitWebView* ShellFixture::open_main() {
  WebKitWebView* view = shell_->open_main_window();
  // The set-up comes before the page is loaded, so the page starts on a core that is ready. The
  // result of the load wait is not passed on: the view is returned after a time-out too.
  prepare();
  shell_->load_main_page();
  wait_loaded(view);
  return view;
}

}  // namespace zelt::testing
