#pragma once
// The page's confirmation questions (window.confirm) asked as a dialog of the
// program, modal to the window, instead of WebKit's box drawn inside the page.
#include <webkit2/webkit2.h>

namespace zelt::shell {

// The program's name as the dialog's title.
inline constexpr const char* kConfirmDialogTitle = "Zelt";

// Connected to the view's "script-dialog" signal; other kinds of dialog keep WebKit's own.
gboolean ask_script_confirmation(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data);

}  // namespace zelt::shell
