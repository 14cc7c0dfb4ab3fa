#pragma once
// The page's confirmation questions (window.confirm) asked as a dialog of the
// program, modal to the window, instead of WebKit's box drawn inside the page.
// Cancel is the default button: Enter never agrees to lose anything.
#include <webkit2/webkit2.h>

namespace zelt::shell {

// The program's name as the dialog's title.
inline constexpr const char* kConfirmDialogTitle = "Zelt";

// Connected to the view's "script-dialog" signal; other kinds of dialog keep WebKit's own.
gboolean ask_script_confirmation(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data);

// Whether one of those questions is on the screen now (main thread).
bool script_question_showing();

}  // namespace zelt::shell
