/*
 * Carries out the page's service calls and sends each result back through a Reply.
 * ShellServices::call picks a branch by the call's owner, then by its command: file and updater
 * work goes to the core's tasks and replies from there, while windows, dialogs and notifications
 * are handled with GTK on the calling main thread. Dialogs reply later, from their response
 * handlers, so their state is kept on the heap until then. A command that no branch takes is
 * answered as not found. Restart depends on set_restart_command having stored a command line
 * beforehand.
 */
#include "shell/services.h"

#include <unistd.h>

#include <gtk/gtk.h>

#include "commands/updater_service.h"
#include "core/error.h"
#include "core/files.h"
#include "desktop/addresses.h"
#include "desktop/file_services.h"
#include "platform/updater/installation.h"
#include "shell/desktop_shell.h"

namespace zelt::shell {

namespace {

// Created on first use and empty until set_restart_command fills it; the restart branch takes
// empty as unable to restart.
std::vector<std::string>& restart_command() {
  static std::vector<std::string> argv;
  return argv;
}

Answer ok(Json value) { return Answer{true, std::move(value)}; }
Answer failed(const std::string& text) { return Answer{false, Json(text)}; }
Answer not_found(const std::string& key) { return failed("Command " + key + " not found"); }

// A value that is missing or not a string gives the fallback, so a title of 5 reads the same as no
// title.
std::string text_or(const Json& args, const char* name, const std::string& fallback) {
  auto it = args.find(name);
  return it != args.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// The result points either into the call or at a static empty object, so callers can look up
// options without testing for them, but must not keep the reference longer than the call.
const Json& options_of(const desktop::ServiceCall& call) {
  static const Json empty = Json::object();
  auto it = call.args.find("options");
  return it != call.args.end() && it->is_object() ? *it : empty;
}

// Dialogs belong to the window labelled main, whichever window asked; without it they get no
// parent.
GtkWindow* parent_window(DesktopShell& shell) {
  const WebWindow* main = shell.windows().find("main");
  return main ? GTK_WINDOW(main->toplevel) : nullptr;
}

// An extension such as png becomes the pattern *.png; entries that are not strings are skipped.
// The chooser takes over each filter, so nothing is released here.
void add_filters(GtkFileChooser* chooser, const Json& options) {
  auto it = options.find("filters");
  if (it == options.end() || !it->is_array()) return;
  for (const auto& f : *it) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, text_or(f, "name", "").c_str());
    for (const auto& ext : f.value("extensions", Json::array()))
      if (ext.is_string()) gtk_file_filter_add_pattern(filter, ("*." + ext.get<std::string>()).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// A single choice gives a path or null; a multiple choice gives an array even when one file was
// picked. The JSON copies each path, so GTK's strings are freed here.
Json chosen_paths(GtkFileChooser* chooser, bool multiple) {
  if (!multiple) {
    char* file = gtk_file_chooser_get_filename(chooser);
    Json out = file ? Json(file) : Json(nullptr);
    g_free(file);
    return out;
  }
  Json out = Json::array();
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  for (GSList* f = files; f; f = f->next) {
    out.push_back(static_cast<char*>(f->data));
    g_free(f->data);
  }
  g_slist_free(files);
  return out;
}

}  // namespace

void set_restart_command(std::vector<std::string> argv) { restart_command() = std::move(argv); }

// The reply must go out once, so a branch returns as soon as it has replied or handed the reply
// on. The owner refers into the call: once the call is moved into a task, it must not be read
// again.
void ShellServices::call(desktop::ServiceCall call, const desktop::Caller& caller, const std::string& key, Reply reply) {
  Core& core = shell_.core();
  const std::string& owner = call.owner;
  if (owner == "fs" || owner == "path" || owner == "app") {
    // File work stays off the main thread.
    const desktop::AppContext& context = shell_.context();
    core.tasks().spawn([&core, &context, call = std::move(call), key, reply] {
      try {
        // The three services are asked in turn, and an empty result means the command is not
        // theirs. An unknown path command therefore passes through all three and ends as not
        // found.
        auto data_dir = resolve_app_data_dir(core);
        std::optional<Json> answer = desktop::call_file_service(call, data_dir);
        if (!answer) answer = desktop::call_path_service(call, data_dir);
        if (!answer) answer = desktop::call_app_service(call, context);
        reply(answer ? ok(std::move(*answer)) : not_found(key));
      } catch (...) {
        // Caught inside the task, because this reply is the only way the page learns of the
        // failure.
        reply(Answer{false, to_app_error(std::current_exception()).to_json()});
      }
    });
    return;
  }
  if (owner == "window" || owner == "webview") return call_window(call, caller, key, reply);
  if (owner == "dialog") return call_dialog(call, key, reply);
  if (owner == "notification") return call_notification(call, key, reply);
  if (owner == "shell" && call.command == "open") {
    std::string address = text_or(call.args, "path", "");
    // Checked before the launch, since the address comes from the page and the desktop would start
    // whatever handler is registered for its scheme.
    if (!desktop::is_openable_address(address))
      return reply(failed("Only web, mail and telephone addresses can be opened: " + address));
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) {
      std::string text = error ? error->message : "the address could not be opened";
      g_clear_error(&error);
      return reply(failed(text));
    }
    return reply(ok(nullptr));
  }
  if (owner == "process" && call.command == "restart") {
    const auto& argv = restart_command();
    if (argv.empty()) return reply(failed("The application cannot restart itself here."));
    // execv wants a null-terminated array of pointers. They borrow from the stored strings, which
    // stay alive up to the call.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // After an update the installation's current version starts, else this program again.
    std::string program = platform::restart_program(core.config().updater).string();
    // On success execv replaces this process and does not return, so no reply is sent; the line
    // below runs only when it fails.
    execv(program.c_str(), args.data());
    return reply(failed(std::string("The application could not restart: ") + g_strerror(errno)));
  }
  if (owner == "deep-link" && call.command == "get_current") {
    const auto& links = shell_.current_deep_links();
    // No links is answered with null, not with an empty array.
    if (links.empty()) return reply(ok(nullptr));
    Json list = Json::array();
    for (const auto& l : links) list.push_back(l);
    return reply(ok(list));
  }
  if (owner == "event") {
    if (call.command == "emit" || call.command == "emit_to") {
      // Both commands go out through the same core event call; a missing payload is sent as JSON
      // null.
      core.events().emit(text_or(call.args, "event", ""), call.args.value("payload", Json()));
      return reply(ok(nullptr));
    }
    // Listening happens in the page's bridge; the native side has nothing to keep.
    if (call.command == "listen" || call.command == "unlisten") return reply(ok(nullptr));
  }
  if (owner == "log" && call.command == "log") {
    // Levels of 5 and up are logged as errors and 4 as a warning; anything lower, and a missing
    // level (taken as 3), as information.
    int level = call.args.value("level", 3);
    std::string message = text_or(call.args, "message", "");
    if (level >= 5) core.log().error("webview", "{}", message);
    else if (level == 4) core.log().warn("webview", "{}", message);
    else core.log().info("webview", "{}", message);
    return reply(ok(nullptr));
  }
  if (owner == "updater" && call.command == "feed") return reply(ok(updater_service_feed(core)));
  if (owner == "updater" && (call.command == "check" || call.command == "download_and_install")) {
    // The feed and the download are network work: off the main thread.
    core.tasks().spawn([&core, call = std::move(call), reply] {
      try {
        if (call.command == "check") return reply(ok(updater_service_check(core)));
        // The progress channel is optional: without onEvent the installation runs with no channel
        // id. The reply below is sent only after the install call has returned.
        auto channel = call.args.find("onEvent");
        updater_service_install(core, channel == call.args.end() ? std::nullopt : channel_id_of(*channel));
        reply(ok(nullptr));
      } catch (...) {
        reply(Answer{false, to_app_error(std::current_exception()).to_json()});
      }
    });
    return;
  }
  reply(not_found(key));
}

// Without a label the call applies to the caller's own window. An unknown label fails here, before
// any command is looked at, so the code below can rely on the window.
void ShellServices::call_window(const desktop::ServiceCall& call, const desktop::Caller& caller, const std::string& key,
                                Reply& reply) {
  std::string label = text_or(call.args, "label", caller.label);
  const WebWindow* w = shell_.windows().find(label);
  if (!w) return reply(failed("window not found: " + label));
  GtkWindow* window = GTK_WINDOW(w->toplevel);
  const std::string& cmd = call.command;
  if (call.owner == "webview") {
    if (cmd == "set_webview_zoom") {
      webkit_web_view_set_zoom_level(w->view, call.args.value("value", 1.0));
      return reply(ok(nullptr));
    }
    return reply(not_found(key));
  }
  // There is no GDK window until the widget is realized; the state is then 0 and is_minimized
  // answers false.
  GdkWindow* gdk = gtk_widget_get_window(w->toplevel);
  GdkWindowState state = gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
  // Commands that only act fall through to the null reply at the end; those that ask for something
  // return their own answer. A new query must return too, or the page would be answered twice.
  if (cmd == "minimize") gtk_window_iconify(window);
  else if (cmd == "toggle_maximize" || cmd == "internal_toggle_maximize") {
    if (gtk_window_is_maximized(window)) gtk_window_unmaximize(window);
    else gtk_window_maximize(window);
  } else if (cmd == "close") {
    // An ordinary close request, so the close logic sees it.
    std::string l = label;
    // Queued, so the reply below goes out before the close logic runs. The pair carries the label
    // and not the window, which may be gone by then, and GLib deletes the pair through the last
    // callback once the source is removed.
    g_idle_add_full(G_PRIORITY_DEFAULT,
                    [](gpointer data) -> gboolean {
                      auto* target = static_cast<std::pair<DesktopShell*, std::string>*>(data);
                      target->first->request_close(target->second);
                      return G_SOURCE_REMOVE;
                    },
                    new std::pair<DesktopShell*, std::string>(&shell_, l),
                    [](gpointer data) { delete static_cast<std::pair<DesktopShell*, std::string>*>(data); });
  } else if (cmd == "is_maximized") return reply(ok(gtk_window_is_maximized(window) != FALSE));
  else if (cmd == "is_minimized") return reply(ok((state & GDK_WINDOW_STATE_ICONIFIED) != 0));
  else if (cmd == "is_focused") return reply(ok(gtk_window_is_active(window) != FALSE));
  else if (cmd == "is_visible") return reply(ok(gtk_widget_get_visible(w->toplevel) != FALSE));
  else if (cmd == "title") return reply(ok(gtk_window_get_title(window) ? gtk_window_get_title(window) : ""));
  else if (cmd == "set_title") gtk_window_set_title(window, text_or(call.args, "value", "").c_str());
  else if (cmd == "scale_factor") return reply(ok(gtk_widget_get_scale_factor(w->toplevel)));
  else if (cmd == "inner_size") {
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    return reply(ok(Json{{"width", width}, {"height", height}}));
  } else if (cmd == "start_dragging") {
    // The window manager continues the drag from the button press that began it, so it needs that
    // press's button, root position and time. With no button recorded, button 1 is assumed.
    const auto& press = shell_.last_press();
    gtk_window_begin_move_drag(window, press.button ? press.button : 1, press.root_x, press.root_y, press.time);
  } else return reply(not_found(key));
  reply(ok(nullptr));
}

// Returns while the dialog is still open; the answer comes from the response handler. That keeps
// the main loop running instead of blocking it in a nested one.
void ShellServices::call_dialog(const desktop::ServiceCall& call, const std::string& key, Reply& reply) {
  const std::string& cmd = call.command;
  GtkWindow* parent = parent_window(shell_);
  if (cmd == "open" || cmd == "save") {
    const Json& options = options_of(call);
    bool save = cmd == "save";
    bool directory = options.value("directory", false);
    // Saving always names one file, so multiple is ignored there; the action below likewise lets
    // save win over directory.
    bool multiple = !save && options.value("multiple", false);
    GtkFileChooserAction action =
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : (directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN);
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(text_or(options, "title", "").c_str(), parent, action,
                                                               nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    std::string default_path = text_or(options, "defaultPath", "");
    if (!default_path.empty()) {
      std::filesystem::path p(default_path);
      // When saving, report.pdf has no parent and only fills in the name, while /tmp/report.pdf
      // opens the folder /tmp with the name report.pdf. When opening, the whole path is taken as
      // the folder to start in.
      if (save && !p.has_parent_path()) gtk_file_chooser_set_current_name(chooser, default_path.c_str());
      else if (save) {
        gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
        gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
      } else {
        gtk_file_chooser_set_current_folder(chooser, default_path.c_str());
      }
    }
    add_filters(chooser, options);
    struct Pending {
      Reply reply;
      bool multiple;
    };
    // The Reply& parameter does not outlive this call, so the handler gets its own copy on the
    // heap, along with the shape of answer to build.
    auto* pending = new Pending{reply, multiple};
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
                       auto* p = static_cast<Pending*>(data);
                       // Any response other than accept, such as cancelling, is answered with
                       // null, for single and multiple choices alike.
                       Json answer = response == GTK_RESPONSE_ACCEPT ? chosen_paths(GTK_FILE_CHOOSER(d), p->multiple)
                                                                     : Json(nullptr);
                       p->reply(ok(std::move(answer)));
                       delete p;
                       // Drops the reference that gtk_file_chooser_native_new returned; it kept
                       // the dialog alive while it was showing.
                       g_object_unref(d);
                     }),
                     pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    return;
  }
  if (cmd == "message" || cmd == "ask" || cmd == "confirm") {
    std::string text = text_or(call.args, "message", "");
    std::string kind = text_or(call.args, "kind", "info");
    GtkMessageType type = kind == "error" ? GTK_MESSAGE_ERROR : kind == "warning" ? GTK_MESSAGE_WARNING : GTK_MESSAGE_INFO;
    // A question with the default kind gets the question icon; a warning or an error keeps its
    // own.
    if (cmd != "message" && kind == "info") type = GTK_MESSAGE_QUESTION;
    GtkButtonsType buttons = cmd == "message" ? GTK_BUTTONS_OK : cmd == "ask" ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK_CANCEL;
    // The text goes in as an argument to %s, so a percent sign in the page's message is not read
    // as a format.
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, buttons, "%s", text.c_str());
    std::string title = text_or(call.args, "title", "");
    if (!title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    // Copied to the heap because the dialog outlasts this call; the handler deletes it after
    // replying.
    auto* pending = new Reply(reply);
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                       auto* r = static_cast<Reply*>(data);
                       // OK and Yes answer true; No, Cancel and closing the dialog answer false.
                       bool yes = response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES;
                       (*r)(ok(yes));
                       delete r;
                       gtk_widget_destroy(GTK_WIDGET(d));
                     }),
                     pending);
    gtk_widget_show(dialog);
    return;
  }
  reply(not_found(key));
}

// Permission is not asked of the user: the three permission commands have fixed answers.
void ShellServices::call_notification(const desktop::ServiceCall& call, const std::string& key, Reply& reply) {
  const std::string& cmd = call.command;
  if (cmd == "is_permission_granted") return reply(ok(true));
  if (cmd == "request_permission" || cmd == "permission_state") return reply(ok("granted"));
  if (cmd == "notify" || cmd == "show") {
    // The fields may sit under options or directly in the arguments; both forms are read the same
    // way.
    const Json& options = call.args.contains("options") ? call.args["options"] : call.args;
    GApplication* app = G_APPLICATION(shell_.application());
    if (!app) return reply(ok(nullptr));
    GNotification* n = g_notification_new(text_or(options, "title", shell_.context().package.name).c_str());
    std::string body = text_or(options, "body", "");
    if (!body.empty()) g_notification_set_body(n, body.c_str());
    // The null id means a later notification does not replace this one.
    g_application_send_notification(app, nullptr, n);
    g_object_unref(n);
    return reply(ok(nullptr));
  }
  reply(not_found(key));
}

}  // namespace zelt::shell
