#include "shell/script_dialogs.h"

namespace zelt::shell {

namespace {

int questions_showing = 0;

void answer_script_confirmation(GtkDialog* asked, gint response, gpointer data) {
  webkit_script_dialog_confirm_set_confirmed(static_cast<WebKitScriptDialog*>(data), response == GTK_RESPONSE_OK);
  gtk_widget_destroy(GTK_WIDGET(asked));
}

// Also when the window goes with the dialog still open: the page is told No.
void release_script_confirmation(GtkWidget*, gpointer data) {
  auto* question = static_cast<WebKitScriptDialog*>(data);
  --questions_showing;
  webkit_script_dialog_close(question);
  webkit_script_dialog_unref(question);
}

}  // namespace

gboolean ask_script_confirmation(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  GtkWidget* asked = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
                                            webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(asked), kConfirmDialogTitle);
  gtk_dialog_add_buttons(GTK_DIALOG(asked), "_Cancel", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
  // The safe answer is the default, and has the focus: Enter keeps what would be lost.
  gtk_dialog_set_default_response(GTK_DIALOG(asked), GTK_RESPONSE_CANCEL);
  gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(asked), GTK_RESPONSE_CANCEL));
  // The page waits for the answer; it comes when the user picks a button (Escape or closing the dialog is Cancel).
  WebKitScriptDialog* question = webkit_script_dialog_ref(dialog);
  webkit_script_dialog_confirm_set_confirmed(question, FALSE);
  g_signal_connect(asked, "response", G_CALLBACK(answer_script_confirmation), question);
  g_signal_connect(asked, "destroy", G_CALLBACK(release_script_confirmation), question);
  ++questions_showing;
  gtk_widget_show(asked);
  return TRUE;
}

bool script_question_showing() { return questions_showing > 0; }

}  // namespace zelt::shell
