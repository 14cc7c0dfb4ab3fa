/*
 * Builds the GTK windows with their WebKit views, answers the application's own URI schemes and
 * routes calls from page script to a service or a command. A page call enters at script_call, is
 * given a caller identity in serve_script_call, and is checked and started in start_call, which
 * answers through a callback. Scheme callbacks are registered once for the process and reach the
 * live shell through current_. Windows are tied together by their label: it is stored on the
 * widget as "zelt-label" and keys the windows_ registry, which the "destroy" signal empties again.
 * open_main_window has to run before load_main_page, which does nothing without a main view.
 */
#include "shell/desktop_shell.h"

#include <sys/random.h>

#include <cstdlib>

#include "commands/python/runtime_scheme.h"
#include "core/error.h"
#include "core/files.h"
#include "core/utf8_text.h"
#include "desktop/addresses.h"
#include "desktop/asset_policy.h"
#include "desktop/asset_service.h"
#include "desktop/path_scope.h"
#include "desktop/permissions.h"
#include "desktop/service_call.h"
#include "desktop/window_labels.h"
#include "command_table/command_table.h"
#include "command_table/dispatcher.h"
#include "shell/bridge_script.h"
#include "shell/context_menus.h"
#include "shell/main_queue.h"
#include "shell/message_reply.h"
#include "shell/script_dialogs.h"
#include "shell/services.h"
#include "shell/shell_hidden_windows.h"

namespace zelt::shell {

// Set by the constructor and cleared by the destructor. The scheme callbacks get no user data, so
// this is how they find the shell; while it is null they return without serving.
DesktopShell* DesktopShell::current_ = nullptr;

namespace {

// Gives 64 lowercase hex digits from 32 random bytes. The loop is needed because getrandom may
// deliver fewer bytes than asked for; each round continues behind the bytes already filled.
std::string random_token() {
  unsigned char bytes[32];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n <= 0) std::abort();  // no randomness: nothing safe can be done
    got += static_cast<std::size_t>(n);
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  // High half first: the byte 0xA7 becomes "a7", from 0xA7 >> 4 = 10 and 0xA7 & 15 = 7.
  for (unsigned char b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

// Visits the whole string even after a difference, so the time taken does not tell how many
// leading characters matched. Only a wrong length returns early, and the token's length is fixed
// at 64.
bool same_secret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Differences are gathered by OR, so a later match cannot undo one: 'a' ^ 'b' is 3, and diff
  // then stays nonzero to the end.
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Null for a widget without a label. The string belongs to the widget, which frees it with g_free,
// so a caller that needs it longer must copy it.
const char* label_of_widget(GtkWidget* widget) {
  return static_cast<const char*>(g_object_get_data(G_OBJECT(widget), "zelt-label"));
}

std::string scheme_of(const std::string& uri) {
  auto colon = uri.find(':');
  return colon == std::string::npos ? std::string() : ascii_lower(uri.substr(0, colon));
}

// Where any frame may navigate: the app's origin, and inside frames the asset
// protocol and the documents a page makes itself. Everything else (a dropped
// file, an outside site) is refused so the window always shows the front end.
bool navigation_allowed(const std::string& uri) {
  std::string scheme = scheme_of(uri);
  // The asset scheme passes here for the top frame too, because this stage does not know which
  // frame is navigating; decide_policy makes up for it when the response arrives.
  return scheme == kAppScheme || scheme == kAssetScheme || scheme == "about" || scheme == "data" || scheme == "blob";
}

// The top document of a view is always the front end: a file from the data
// folder shown there would receive its events (deep links, streamed answers).
bool top_level_allowed(const std::string& uri) { return scheme_of(uri) == kAppScheme; }

}  // namespace

bool shows_app_origin(WebKitWebView* view) {
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri && std::string_view(uri).starts_with(std::string(kAppOrigin) + "/");
}

// The shell's windows as the close logic sees them.
class ShellWindowHost : public desktop::WindowHost {
 public:
  explicit ShellWindowHost(DesktopShell& shell) : shell_(shell) {}
  // The label is captured by value because the caller's string may be gone when on_main runs the
  // function.
  void request_close(const std::string& label) override {
    on_main([this, label] { shell_.request_close(label); });
  }
  // Skips the "delete-event" questions, so neither the page's saving nor the final sync can hold
  // the window on this path.
  void destroy(const std::string& label) override { shell_.destroy_window(label); }
  std::vector<std::string> labels() const override { return shell_.windows().labels(); }

 private:
  DesktopShell& shell_;
};

// GTK and WebKit callbacks of the shell's windows and views.
struct ShellSignals {
  // TRUE keeps the window open, FALSE lets GTK destroy it. When the page gate holds the main
  // window, its callback asks for the close again, which brings control back to this handler for
  // the next stage.
  static gboolean delete_event(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto* shell = static_cast<DesktopShell*>(data);
    const char* label = label_of_widget(widget);
    if (!label) return FALSE;
    // First the page saves what it holds unsaved; then the final sync may hold the window.
    if (label == desktop::kMainWindow && shows_app_origin(shell->main_view()) &&
        shell->page_close_.hold(shell->main_view(), [shell] { shell->request_close(std::string(desktop::kMainWindow)); }))
      return TRUE;
    // Reached for windows other than "main", and for "main" once the page gate no longer holds it
    // or the view is not showing the front end.
    return desktop::handle_close_request(shell->core_, *shell->host_, label) ? TRUE : FALSE;
  }

  static void destroy(GtkWidget* widget, gpointer data) {
    auto* shell = static_cast<DesktopShell*>(data);
    // The label becomes a std::string argument, so the bookkeeping works on its own copy and not
    // on memory owned by the dying widget.
    if (const char* label = label_of_widget(widget)) shell->on_window_destroyed(label);
  }

  // TRUE means the decision was made here, FALSE leaves it to WebKit's default. Navigations are
  // judged twice: an asset address opened in the top frame passes the navigation stage and is
  // dropped at the response stage, while the same address in a subframe passes both.
  static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      // Only the answer tells the top frame from a subframe: a document of
      // another scheme is dropped there before it is shown.
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
      const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
      // A missing address is treated as an empty one, which has no scheme and is therefore
      // refused.
      if (top_level_allowed(uri ? uri : "")) return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    // The two remaining decision types, a navigation and a new window, both carry a navigation
    // decision, so one cast serves both.
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string target = uri ? uri : "";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      // A link meant for a new window: web, mail and telephone addresses open outside.
      if (desktop::is_openable_address(target)) g_app_info_launch_default_for_uri(target.c_str(), nullptr, nullptr);
      // Ignored whether or not the address was handed to the system: no new window opens inside
      // the application.
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (!navigation_allowed(target)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }

  // Returning null refuses the view that a script's window.open asks for.
  static GtkWidget* create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  static gboolean script_call(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                              gpointer data) {
    static_cast<DesktopShell*>(data)->serve_script_call(content, message, reply);
    // TRUE tells WebKit that the message is taken; the answer itself may follow later through the
    // reply object.
    return TRUE;
  }

  static gboolean permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    // The page's notifications are the system's; every other permission is refused.
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) webkit_permission_request_allow(request);
    else webkit_permission_request_deny(request);
    return TRUE;
  }

  static gboolean button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* shell = static_cast<DesktopShell*>(data);
    // Screen coordinates and the event time are kept because GTK asks for both when a window move
    // is started from a press. FALSE afterwards lets the page receive the press as usual.
    shell->last_press_ = {static_cast<int>(event->button), static_cast<int>(event->x_root),
                          static_cast<int>(event->y_root), event->time};
    return FALSE;
  }

  // Only logs the end of the process; the window and its registry entry stay as they are.
  static void web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* shell = static_cast<DesktopShell*>(data);
    shell->core_.log().error("zelt::shell", "The web process of window {} ended ({})",
                             shell->windows_.label_of(view), static_cast<int>(reason));
  }
};

DesktopShell::DesktopShell(Core& core, const desktop::AppContext& context, std::shared_ptr<WindowEventSink> events,
                           GtkApplication* app)
    : core_(core), context_(context), events_(std::move(events)), app_(app), token_(random_token()) {
  // Both helpers receive a reference to a shell whose constructor is still running. The member
  // initialisers are done by now, so windows_ and events_ already exist.
  services_ = std::make_unique<ShellServices>(*this);
  host_ = std::make_unique<ShellWindowHost>(*this);
  // The default handler captures the core and not the shell, because serve_pyodide runs it in a
  // background task.
  pyodide_handler_ = [&core](std::shared_ptr<PendingRequest> request, std::string name) {
    python::RuntimeResponse answer = python::answer_pyodide_request(core, name);
    finish_later(std::move(request), SchemeResponse{answer.status, std::move(answer.body), std::move(answer.headers)});
  };
  // Set before the schemes are registered, so a request finds a shell from the first moment it can
  // arrive.
  current_ = this;
  register_schemes_once();
  // Another implementation of the hidden windows fails the cast and is left alone.
  if (auto* hidden = dynamic_cast<ShellHiddenWindows*>(&core_.hidden_windows())) hidden->attach(this);
}

DesktopShell::~DesktopShell() {
  // The order matters: the hidden windows let go of the shell first, then the windows are
  // destroyed while the members still exist, since each "destroy" signal comes back to
  // on_window_destroyed and uses windows_, events_ and host_.
  if (auto* hidden = dynamic_cast<ShellHiddenWindows*>(&core_.hidden_windows())) hidden->attach(nullptr);
  for (const auto& label : windows_.labels()) destroy_window(label);
  // If a later shell has already taken the pointer, it keeps it.
  if (current_ == this) current_ = nullptr;
}

void DesktopShell::register_schemes_once() {
  // The default web context lives as long as the process, so a second shell must not register the
  // schemes again; it is served by the same callbacks through current_.
  static bool done = false;
  if (done) return;
  done = true;
  WebKitWebContext* web = webkit_web_context_get_default();
  // Every page and picture comes from this process or the disk: the browser's
  // caches would only hold on to what a page let go of, such as the pictures
  // of a long PDF's pages scrolled past, for up to a minute or hundreds of MB.
  webkit_web_context_set_cache_model(web, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(web, kAppScheme, &DesktopShell::on_app_request, nullptr, nullptr);
  webkit_web_context_register_uri_scheme(web, kAssetScheme, &DesktopShell::on_asset_request, nullptr, nullptr);
  webkit_web_context_register_uri_scheme(web, kPyodideScheme, &DesktopShell::on_pyodide_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
  // A secure origin gives the page crypto.subtle and randomUUID; CORS lets it
  // read asset files across schemes.
  for (const char* scheme : {kAppScheme, kAssetScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  webkit_security_manager_register_uri_scheme_as_secure(security, kPyodideScheme);
}

void DesktopShell::on_app_request(WebKitURISchemeRequest* request, gpointer) {
  if (current_) current_->serve_app(request);
}
void DesktopShell::on_asset_request(WebKitURISchemeRequest* request, gpointer) {
  if (current_) current_->serve_asset_file(request);
}
void DesktopShell::on_pyodide_request(WebKitURISchemeRequest* request, gpointer) {
  if (current_) current_->serve_pyodide(request);
}

void DesktopShell::serve_app(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  // Served directly in the callback, without a task, unlike asset files, which are read from disk.
  // A missing path is looked up as "/".
  auto served = desktop::serve_app_asset(*context_.assets, context_.csp, path ? path : "/", core_.log());
  if (!served) {
    finish_request(request, SchemeResponse{404, {}, {{"Content-Type", "text/plain"}}});
    return;
  }
  SchemeResponse response{200, std::move(served->bytes), {{"Content-Type", served->content_type}}};
  // The policy travels with the document it applies to, so it is added only where the asset lookup
  // supplied one.
  if (served->csp) response.headers.emplace_back("Content-Security-Policy", *served->csp);
  finish_request(request, std::move(response));
}

void DesktopShell::serve_script_call(WebKitUserContentManager* content, JSCValue* message,
                                     WebKitScriptMessageReply* reply_handle) {
  // Taken before the message is read, so that an unreadable message can still be answered; that
  // answer has a null id because none could be read.
  auto pending = std::make_shared<PendingReply>(reply_handle, jsc_value_get_context(message));
  auto read = read_script_calls(message);
  if (!read) {
    reply_later(pending, answer_text(nullptr, Answer{false, Json("The command call could not be read")}));
    return;
  }
  // The relay runs only in the top frame of "main" on the app's origin; the
  // view, its origin and the token are checked here all the same.
  WebKitWebView* view = main_view();
  // make_view gives each view a content manager of its own, so equal managers prove that the
  // message came from the main view.
  const bool from_main = view != nullptr && webkit_web_view_get_user_content_manager(view) == content;
  desktop::Caller caller;
  caller.label = from_main ? windows_.label_of(view) : std::string();
  // All three must hold: the main view, the application's origin and the token. A call that fails
  // one is not dropped here; it goes on as non-local, with an empty label if it came from another
  // view, and the permission check decides.
  caller.local = from_main && shows_app_origin(view) && same_secret(read->token, token_);
  auto page = caller.local ? events_ : nullptr;
  // Read before the call starts, so the answer carries the count of the page load that asked, even
  // if the page is reloaded meanwhile.
  const std::uint64_t load = events_->page_loads();
  if (read->calls.size() == 1) {
    ScriptCall& one = read->calls.front();
    // A lone call is answered by itself. Without a page sink, that is for a non-local caller, the
    // plain reply path is used.
    start_call(std::move(one.call), caller, [pending, id = std::move(one.id), page, load](Answer answer) {
      if (page) answer_in_page_later(pending, answer_text(id, std::move(answer)), page, load);
      else reply_later(pending, answer_text(id, std::move(answer)));
    });
    return;
  }
  // Several calls from one message share one reply, so the batch must know their number. They
  // start in order but may finish in any order, which is why each answer carries its call's id.
  auto batch = std::make_shared<BatchReply>(pending, read->calls.size(), page, load);
  for (ScriptCall& one : read->calls)
    start_call(std::move(one.call), caller,
               [batch, id = std::move(one.id)](Answer answer) { batch->add(answer_text(id, std::move(answer))); });
}

// Order of steps: observer, permission check, then either a service or a command. The reply may
// run before this method returns, as it does for a refusal, or later from a task.
void DesktopShell::start_call(PageCall call, const desktop::Caller& caller, std::function<void(Answer)> reply) {
  if (call_observer_) call_observer_(call.name);
  if (auto refusal = desktop::check_permission(context_.capability, call.name, caller)) {
    reply(Answer{false, Json(*refusal)});
    return;
  }
  const std::string name = call.name;
  // A name that parses as a service key goes to the shell's services; any other is looked up in
  // the command table.
  if (auto key = desktop::parse_service_key(name)) {
    desktop::ServiceCall service;
    service.owner = key->owner;
    service.command = key->command;
    // Only these two headers are passed on to a service; others sent by the page are left behind.
    for (const char* h : {"zelt-path", "zelt-options"})
      if (auto it = call.headers.find(h); it != call.headers.end()) service.headers[h] = it->second;
    // A raw body is passed on as bytes without parsing. Otherwise it must be JSON, and an empty
    // body stands for an empty object.
    if (call.raw) {
      service.body = std::move(call.body);
    } else {
      try {
        service.args = call.body.empty() ? Json::object() : Json::parse(call.body);
      } catch (const std::exception& e) {
        reply(Answer{false, Json(std::string("The command payload is not valid JSON: ") + e.what())});
        return;
      }
    }
    services_->call(std::move(service), caller, name, reply);
    return;
  }

  // A local reference lets the closure below capture the core without capturing the shell, which
  // the task then does not depend on.
  Core& core = core_;
  const CommandEntry* entry = find_command(name);
  // An unknown name counts as a task as well, so its "not found" answer is produced there. Only a
  // known entry marked InDispatcher runs in place.
  const bool on_a_task = !(entry && entry->mode == RunMode::InDispatcher);
  auto deliver = [&core, name, body = std::move(call.body), raw = call.raw, reply, on_a_task] {
    Payload payload = Payload::from_bytes(body);
    if (!raw) {
      try {
        // Replaces the byte payload set above. An empty body is read as "{}", so a command without
        // arguments needs no body.
        payload = Payload::from_node(json::parse_strict(body.empty() ? std::string_view("{}") : body));
      } catch (const json::ParseError& e) {
        reply(Answer{false, Json(std::string("The command payload is not valid JSON: ") + e.what())});
        return;
      }
    }
    if (!dispatch_command(core, Call{name, std::move(payload), reply}, on_a_task))
      reply(Answer{false, Json("Command " + name + " not found")});
  };
  // The short commands answered inside the dispatcher run one after another on
  // this thread (two first calls of local_identity must not both create the
  // identity); every other call is decoded and started off the main thread.
  if (on_a_task) core.tasks().spawn(std::move(deliver));
  else deliver();
}

void DesktopShell::serve_asset_file(WebKitURISchemeRequest* request) {
  // Keeps the request for an answer that comes from a task after this callback has returned.
  auto pending = std::make_shared<PendingRequest>(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  // One leading slash is taken off before decoding and put back after it if needed, so both
  // spellings meet: "/%2Fhome%2Fu%2Fa.png" and "/home/u/a.png" each become "/home/u/a.png". An
  // empty path stays empty.
  std::string requested = desktop::percent_decode(path && *path == '/' ? path + 1 : (path ? path : ""));
  if (!requested.empty() && requested.front() != '/') requested = "/" + requested;
  Core& core = core_;
  auto scope = context_.asset_scope;
  // The view's label is looked up here, before the task starts, so the task needs neither the
  // registry nor the view.
  auto policy = desktop::asset_file_policy(windows_.label_of(webkit_uri_scheme_request_get_web_view(request)));
  core.tasks().spawn([&core, pending, requested, scope, policy] {
    // Put in first so that refusals carry it too; without it the page could not read their status
    // or message across schemes.
    std::vector<std::pair<std::string, std::string>> headers = {{"Access-Control-Allow-Origin", kAppOrigin}};
    if (policy) headers.emplace_back("Content-Security-Policy", std::string(*policy));
    std::filesystem::path data_dir;
    try {
      data_dir = resolve_app_data_dir(core);
    } catch (const std::exception& e) {
      headers.emplace_back("Content-Type", "text/plain");
      finish_later(pending, SchemeResponse{404, e.what(), headers});
      return;
    }
    // Yields either a refusal with its own status and message or the path to read. The file is
    // opened only after this check, and by the resolved path, not by the requested text.
    auto result = desktop::resolve_asset_path(scope, data_dir, requested);
    if (auto* refusal = std::get_if<desktop::ScopeRefusal>(&result)) {
      headers.emplace_back("Content-Type", "text/plain");
      finish_later(pending, SchemeResponse{refusal->status, refusal->message, headers});
      return;
    }
    const auto& file = std::get<std::filesystem::path>(result);
    auto bytes = read_file(file);
    if (!bytes) {
      headers.emplace_back("Content-Type", "text/plain");
      finish_later(pending, SchemeResponse{404, "asset not found: " + requested, headers});
      return;
    }
    headers.emplace_back("Content-Type", desktop::content_type_for(file.filename().string()));
    finish_later(pending, SchemeResponse{200, std::move(*bytes), headers});
  });
}

void DesktopShell::serve_pyodide(WebKitURISchemeRequest* request) {
  std::string label = windows_.label_of(webkit_uri_scheme_request_get_web_view(request));
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  auto admission =
      desktop::admit_pyodide_request(core_.state<desktop::PyodideRequestCounts>(), label, uri ? uri : "");
  if (!admission.admitted()) {
    finish_request(request, SchemeResponse{admission.status, {}, {}});
    return;
  }
  auto pending = std::make_shared<PendingRequest>(request);
  // Copied so that a later set_pyodide_handler does not affect a request already under way.
  auto handler = pyodide_handler_;
  core_.tasks().spawn([handler, pending, name = std::move(admission.file_name)] { handler(pending, name); });
}

WebKitWebView* DesktopShell::make_view(bool with_bridge) {
  // A fresh manager for each view, which serve_script_call relies on to recognise the sender.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (with_bridge) {
    const char* allow[] = {"zelt-app://localhost/*", nullptr};
    std::string page = bridge_script();
    std::string relay = relay_script(token_);
    // The page script runs in the page's own world and the relay in a separate one. The token is
    // passed to the relay alone, so the page's scripts do not find it among their variables.
    WebKitUserScript* scripts[] = {
        webkit_user_script_new(page.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr),
        webkit_user_script_new_for_world(relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kRelayWorld, allow, nullptr)};
    for (WebKitUserScript* script : scripts) {
      webkit_user_content_manager_add_script(content, script);
      // The manager holds its own reference once the script is added.
      webkit_user_script_unref(script);
    }
    // Calls come back with a reply: one message each way, however large the answer.
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kCallHandler, kRelayWorld);
    // The handler's name is the signal's detail, so script_call runs for messages to that handler
    // only.
    std::string signal = std::string("script-message-with-reply-received::") + kCallHandler;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(&ShellSignals::script_call), this);
  }
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  // The view now holds the manager; this gives up the reference from its creation.
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // The presence of the variable counts, not its value: setting it to "0" also turns the tools on.
  webkit_settings_set_enable_developer_extras(settings, std::getenv("ZELT_DEVTOOLS") != nullptr);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, std::getenv("ZELT_WEBVIEW_CONSOLE") != nullptr);
  connect_view_signals(view);
  return view;
}

// Used for views from make_view, with or without the bridge. open_filtered_view connects its own
// smaller set, because its navigations follow a caller's filter.
void DesktopShell::connect_view_signals(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(&ShellSignals::decide_policy), this);
  g_signal_connect(view, "create", G_CALLBACK(&ShellSignals::create), this);
  g_signal_connect(view, "permission-request", G_CALLBACK(&ShellSignals::permission_request), this);
  g_signal_connect(view, "button-press-event", G_CALLBACK(&ShellSignals::button_press), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(&ShellSignals::web_process_terminated), this);
  g_signal_connect(view, "context-menu", G_CALLBACK(trim_context_menu), nullptr);
  g_signal_connect(view, "script-dialog", G_CALLBACK(ask_script_confirmation), nullptr);
}

WebKitWebView* DesktopShell::open_main_window() {
  // A second call returns the view that is already there, so "main" exists at most once.
  if (auto* existing = windows_.find(desktop::kMainWindow.data())) return existing->view;
  const desktop::WindowConfig& config = context_.main_window;
  // An application window also keeps the GtkApplication running while it is open; without an
  // application a plain top-level window does.
  GtkWidget* window = app_ ? gtk_application_window_new(app_) : gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* gtk_window = GTK_WINDOW(window);
  gtk_window_set_title(gtk_window, config.title.c_str());
  gtk_window_set_default_size(gtk_window, config.width, config.height);
  GdkGeometry geometry{};
  geometry.min_width = config.min_width;
  geometry.min_height = config.min_height;
  gtk_window_set_geometry_hints(gtk_window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  if (config.center) gtk_window_set_position(gtk_window, GTK_WIN_POS_CENTER);
  if (config.own_title_bar) {
    // An empty title bar: the window keeps its frame and the page draws the bar.
    // The window marks it "titlebar", and the theme would then give it a
    // title bar's height and background: a grey strip above the page's bar.
    // Without the mark and with no size asked, it asks for no height, so the
    // page begins at the top of the window's content.
    GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_window_set_titlebar(gtk_window, bar);
    // Has to follow gtk_window_set_titlebar, since that call is what adds the mark.
    gtk_style_context_remove_class(gtk_widget_get_style_context(bar), GTK_STYLE_CLASS_TITLEBAR);
  }
  WebKitWebView* view = make_view(true);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  // The window owns this copy of the label. It is set before the signals are connected because
  // their handlers identify the window by it.
  g_object_set_data_full(G_OBJECT(window), "zelt-label", g_strdup(config.label.c_str()), g_free);
  g_signal_connect(window, "delete-event", G_CALLBACK(&ShellSignals::delete_event), this);
  g_signal_connect(window, "destroy", G_CALLBACK(&ShellSignals::destroy), this);
  // Registered and attached to the events before it is shown, so callbacks find the window by
  // label from the start.
  windows_.add(WebWindow{config.label, window, view});
  events_->attach(view);
  gtk_widget_show_all(window);
  return view;
}

void DesktopShell::load_main_page() {
  WebKitWebView* view = main_view();
  if (!view) return;
  std::string url = std::string(kAppOrigin) + "/" + context_.main_window.url;
  webkit_web_view_load_uri(view, url.c_str());
}

WebKitWebView* DesktopShell::main_view() const {
  const WebWindow* w = windows_.find(std::string(desktop::kMainWindow));
  // Null before the window is opened and again after it is destroyed, so callers must check.
  return w ? w->view : nullptr;
}

WebKitWebView* DesktopShell::open_hidden_view(const std::string& label, int width, int height) {
  if (windows_.find(label)) return nullptr;
  // An offscreen window lays the page out at its size and reports it visible.
  GtkWidget* window = gtk_offscreen_window_new();
  WebKitWebView* view = make_view(false);
  // The offscreen window takes its size from its child, so the size is requested on the view.
  // Nothing is loaded here; that is left to the caller.
  gtk_widget_set_size_request(GTK_WIDGET(view), width, height);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_object_set_data_full(G_OBJECT(window), "zelt-label", g_strdup(label.c_str()), g_free);
  g_signal_connect(window, "delete-event", G_CALLBACK(&ShellSignals::delete_event), this);
  g_signal_connect(window, "destroy", G_CALLBACK(&ShellSignals::destroy), this);
  windows_.add(WebWindow{label, window, view});
  gtk_widget_show_all(window);
  return view;
}

namespace {

// The filter of one hidden view, freed with the view's signal handlers: what
// it owns (a check's report slot) goes when the window goes.
struct HiddenViewFilter {
  platform::NavigationFilter filter;
};

gboolean hidden_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                              gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // What the view cannot show would become a download.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    // A type WebKit can display continues by default; this applies to frames as well as the top
    // document.
    if (webkit_response_policy_decision_is_mime_type_supported(response)) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  auto* own = static_cast<HiddenViewFilter*>(data);
  // Refusal is the default: a missing address, an empty filter or a filter answering false all end
  // in the ignore below.
  if (uri && own->filter && own->filter(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void cancel_hidden_download(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  // The signal belongs to the shared context and also reports other views' downloads, so the mark
  // set in open_filtered_view picks out the ones to cancel. A download may have no view at all.
  if (view && g_object_get_data(G_OBJECT(view), "zelt-hidden")) webkit_download_cancel(download);
}

}  // namespace

WebKitWebView* DesktopShell::open_filtered_view(platform::HiddenWindowSpec spec) {
  if (windows_.find(spec.label)) return nullptr;
  // Connected once for the process, since each further connection would run the handler again for
  // the same download. The handler takes no shell pointer and so may outlive any shell.
  static bool downloads_watched = false;
  if (!downloads_watched) {
    downloads_watched = true;
    g_signal_connect(webkit_web_context_get_default(), "download-started", G_CALLBACK(cancel_hidden_download),
                     nullptr);
  }
  // An offscreen window lays the page out at its size and reports it visible.
  GtkWidget* window = gtk_offscreen_window_new();
  gtk_window_set_title(GTK_WINDOW(window), spec.title.c_str());
  gtk_window_set_accept_focus(GTK_WINDOW(window), FALSE);
  gtk_window_set_focus_on_map(GTK_WINDOW(window), FALSE);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Private browsing can only be chosen while the view is constructed, hence the property here and
  // not a later setting.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, "is-ephemeral",
                                            spec.private_browsing ? TRUE : FALSE, nullptr));
  g_object_unref(content);
  g_object_set_data(G_OBJECT(view), "zelt-hidden", GINT_TO_POINTER(1));
  gtk_widget_set_can_focus(GTK_WIDGET(view), FALSE);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, std::getenv("ZELT_WEBVIEW_CONSOLE") != nullptr);
  // The filter moves into a heap object owned by the signal connection; the destroy function
  // deletes it when the handler is disconnected, at the latest with the view.
  g_signal_connect_data(view, "decide-policy", G_CALLBACK(hidden_decide_policy),
                        new HiddenViewFilter{std::move(spec.filter)},
                        [](gpointer data, GClosure*) { delete static_cast<HiddenViewFilter*>(data); },
                        static_cast<GConnectFlags>(0));
  g_signal_connect(view, "create", G_CALLBACK(&ShellSignals::create), this);
  g_signal_connect(view, "permission-request", G_CALLBACK(&ShellSignals::permission_request), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(&ShellSignals::web_process_terminated), this);
  gtk_widget_set_size_request(GTK_WIDGET(view), spec.width, spec.height);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_object_set_data_full(G_OBJECT(window), "zelt-label", g_strdup(spec.label.c_str()), g_free);
  // No "delete-event" handler is connected, so a close request destroys this window without going
  // through the close logic.
  g_signal_connect(window, "destroy", G_CALLBACK(&ShellSignals::destroy), this);
  windows_.add(WebWindow{spec.label, window, view});
  gtk_widget_show_all(window);
  // Loaded last, so that even the first navigation meets the filter and the window is already
  // registered.
  webkit_web_view_load_uri(view, spec.address.c_str());
  return view;
}

void DesktopShell::destroy_window(const std::string& label) {
  // The "destroy" signal removes the registry entry during this call, so w must not be used
  // afterwards. An unknown label does nothing.
  if (const WebWindow* w = windows_.find(label)) gtk_widget_destroy(w->toplevel);
}

void DesktopShell::request_close(const std::string& label) {
  // Leads to a "delete-event", so unlike destroy_window it can be held by the page gate or the
  // final sync.
  if (const WebWindow* w = windows_.find(label)) gtk_window_close(GTK_WINDOW(w->toplevel));
}

void DesktopShell::on_window_destroyed(const std::string& label) {
  // Removed first, so that the close logic called below no longer sees this window among the
  // host's labels.
  windows_.remove(label);
  if (label == desktop::kMainWindow) events_->detach();
  desktop::handle_window_destroyed(*host_, label);
}

void DesktopShell::receive_deep_links(const std::vector<std::string>& urls) {
  auto links = desktop::deep_link_addresses(urls);
  // When no usable link remains, the earlier ones are kept and no event is sent.
  if (links.empty()) return;
  // Replaces the list instead of adding to it: after "a" and then "b", only "b" is current. It is
  // stored before the event goes out, so a page that asks in response gets the same links.
  deep_links_ = links;
  Json list = Json::array();
  for (const auto& l : links) list.push_back(l);
  events_->emit("deep-link://new-url", list);
}

}  // namespace zelt::shell
