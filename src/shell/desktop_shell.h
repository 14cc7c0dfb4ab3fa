#pragma once
// The desktop shell: the window "main" with its web view, the hidden web views,
// the URL schemes (the application's origin, commands, asset files, the Python
// runtime) and the services the page calls. Thin: the decisions are in core.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/core.h"
#include "desktop/app_context.h"
#include "desktop/final_sync.h"
#include "desktop/pyodide_gate.h"
#include "shell/event_sink.h"
#include "shell/page_close.h"
#include "shell/scheme_response.h"
#include "shell/script_call.h"
#include "shell/window_registry.h"

namespace zelt::shell {

inline constexpr const char* kAppScheme = "zelt-app";
inline constexpr const char* kAppOrigin = "zelt-app://localhost";
inline constexpr const char* kAssetScheme = "asset";
inline constexpr const char* kPyodideScheme = "pyodide";

class ShellServices;

// Whether the view shows a document of the application's origin (the front end).
bool shows_app_origin(WebKitWebView* view);

// Serves an admitted request of the Python runtime's scheme (file name without the leading "/").
using PyodideHandler = std::function<void(std::shared_ptr<PendingRequest>, std::string file_name)>;

class DesktopShell {
 public:
  // `app` may be null (tests drive the main loop themselves).
  DesktopShell(Core& core, const desktop::AppContext& context, std::shared_ptr<WindowEventSink> events,
               GtkApplication* app);
  ~DesktopShell();
  DesktopShell(const DesktopShell&) = delete;
  DesktopShell& operator=(const DesktopShell&) = delete;

  Core& core() { return core_; }
  const desktop::AppContext& context() const { return context_; }
  GtkApplication* application() const { return app_; }
  WindowRegistry& windows() { return windows_; }
  // The per-process secret that only the top frame of "main" receives.
  const std::string& token() const { return token_; }

  // Creates the window "main" as configured and shows it; the front end loads
  // into it with `load_main_page`.
  WebKitWebView* open_main_window();
  void load_main_page();
  WebKitWebView* main_view() const;
  // A hidden window of the given size with a web view that has no bridge.
  WebKitWebView* open_hidden_view(const std::string& label, int width, int height);
  // A hidden, unfocused window for the hidden-window seam: its navigations
  // (page and frames) go through the given navigation filter alone, new windows and
  // downloads are refused. Null when the label is taken.
  WebKitWebView* open_filtered_view(platform::HiddenWindowSpec spec);
  // Destroys the window of that label (no close request is sent).
  void destroy_window(const std::string& label);
  // Asks the window to close, as its close button does.
  void request_close(const std::string& label);

  void set_pyodide_handler(PyodideHandler handler) { pyodide_handler_ = std::move(handler); }
  // Sees each command call from a page as it arrives, before its check (the
  // bridge benchmark times the page's calls by it). Main thread only.
  using CallObserver = std::function<void(std::string_view command)>;
  void set_call_observer(CallObserver observer) { call_observer_ = std::move(observer); }

  // The links the application was opened with, and the delivery of later ones.
  void receive_deep_links(const std::vector<std::string>& urls);
  const std::vector<std::string>& current_deep_links() const { return deep_links_; }

  // The last mouse press on a view, for window dragging from the page's title bar.
  struct Press {
    int button = 0;
    int root_x = 0;
    int root_y = 0;
    guint32 time = 0;
  };
  const Press& last_press() const { return last_press_; }

 private:
  static DesktopShell* current_;
  static void register_schemes_once();
  static void on_app_request(WebKitURISchemeRequest* request, gpointer);
  static void on_asset_request(WebKitURISchemeRequest* request, gpointer);
  static void on_pyodide_request(WebKitURISchemeRequest* request, gpointer);

  void serve_app(WebKitURISchemeRequest* request);
  void serve_asset_file(WebKitURISchemeRequest* request);
  void serve_pyodide(WebKitURISchemeRequest* request);
  void serve_script_call(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply);
  // Checks a page's call and starts it; `reply` is called once, on any thread.
  void start_call(PageCall call, const desktop::Caller& caller, std::function<void(Answer)> reply);

  WebKitWebView* make_view(bool with_bridge);
  void connect_view_signals(WebKitWebView* view);
  void on_window_destroyed(const std::string& label);
  friend struct ShellSignals;

  Core& core_;
  const desktop::AppContext& context_;
  std::shared_ptr<WindowEventSink> events_;
  GtkApplication* app_;
  std::string token_;
  WindowRegistry windows_;
  std::unique_ptr<ShellServices> services_;
  std::unique_ptr<desktop::WindowHost> host_;
  // Before "main" closes, the page saves what it holds unsaved.
  PageCloseGate page_close_;
  PyodideHandler pyodide_handler_;
  CallObserver call_observer_;
  std::vector<std::string> deep_links_;
  Press last_press_;
};

}  // namespace zelt::shell
