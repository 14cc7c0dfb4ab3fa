// Closing a tab with unsaved changes in the real window, at 1440×900,
// 1000×700 and 900×600 with the sidebar, the chat and the properties panel
// open: the question "You have unsaved changes. Close anyway?" comes as a
// dialog of the program, modal to the window. Cancel keeps the tab open,
// active and unsaved; OK closes it and the file keeps what it had. The
// dialog is kept as a picture over the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "commands/identity.h"
#include "core/json.h"
#include "shell/support/page_value.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/window_sizes.h"

namespace zelt::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kQuestion = "You have unsaved changes. Close anyway?";
constexpr const char* kText = "t,p\n0,1013\n";

// The program's question on the screen, if one shows.
GtkWidget* shown_question() {
  GtkWidget* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* at = all; at && !found; at = at->next)
    if (GTK_IS_MESSAGE_DIALOG(at->data) && gtk_widget_get_visible(GTK_WIDGET(at->data))) found = GTK_WIDGET(at->data);
  g_list_free(all);
  return found;
}

std::string question_text(GtkWidget* dialog) {
  gchar* text = nullptr;
  g_object_get(dialog, "text", &text, nullptr);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

class UnsavedChangesWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
  fs::path folder;

  std::string on_disk() {
    std::ifstream in(folder / "pump-down.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(UnsavedChangesWindowTest, TheQuestionIsTheProgramsOwnDialogAndBothAnswersDoWhatTheySay) {
  fx.prepare();
  const std::string me = load_or_create_identity(fx.core(), fx.data_dir()).id;
  folder = fx.data_dir() / "workspace" / me;
  fs::create_directories(folder);
  std::ofstream(folder / "pump-down.txt") << kText;

  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.ws-section');"));
  page_value(view, "localStorage.setItem('zelt-theme', 'light'); return true;");
  webkit_web_view_reload(view);
  wait_loaded(view);
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('[data-path=\"pump-down.txt\"] .ws-row-open');"));
  ASSERT_TRUE(open_all_panels(view));
  const auto* main = fx.shell().windows().find("main");

  page_value(view, "document.querySelector('[data-path=\"pump-down.txt\"] .ws-row-open').click(); return true;");
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('[data-stage-layer=\"main\"] textarea');", std::chrono::seconds(20)));
  // An edit by typing: the tab is marked unsaved.
  page_value(view,
             "const area = document.querySelector('[data-stage-layer=\"main\"] textarea');"
             "area.focus(); Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, area.value + '6,0.05\\n');"
             "area.dispatchEvent(new Event('input', { bubbles: true })); return true;");
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.tab.active .tab-title')?.textContent === '● pump-down.txt';"));

  // Cancel at every size; OK at the last.
  for (const auto& size : kCheckedSizes) {
    SCOPED_TRACE(size.name);
    ASSERT_TRUE(resize_main(fx, view, size));

    for (bool close : {false, true}) {
      if (close && &size != &kCheckedSizes[std::size(kCheckedSizes) - 1]) continue;
      // The window as it is, before the page waits on the question.
      GdkPixbuf* picture = window_picture(fx, view);
      // The click is not waited on: the page answers only once the question is answered.
      const std::string click = "document.querySelector('.tab.active .tab-close').click();";
      webkit_web_view_call_async_javascript_function(view, click.c_str(), static_cast<gssize>(click.size()), nullptr, nullptr, nullptr, nullptr,
                                                     nullptr, nullptr);
      ASSERT_TRUE(pump_until([] { return shown_question() != nullptr; }));
      GtkWidget* dialog = shown_question();
      EXPECT_EQ(question_text(dialog), kQuestion);
      EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(dialog))), "Zelt");
      EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
      EXPECT_EQ(GTK_WIDGET(gtk_window_get_transient_for(GTK_WINDOW(dialog))), main->toplevel);
      pump_for(std::chrono::milliseconds(200));
      draw_over(picture, fx, dialog);
      EXPECT_TRUE(save_picture(picture, std::string("unsaved-question-") + size.name + ".png"));

      gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), close ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL)));
      ASSERT_TRUE(pump_until([] { return shown_question() == nullptr; }));
      if (!close) {
        EXPECT_TRUE(wait_for_script(view, "return document.querySelector('.tab.active .tab-title')?.textContent === '● pump-down.txt';"));
      } else {
        EXPECT_TRUE(wait_for_script(view, "return document.querySelectorAll('.tab-list .tab').length === 0;"));
        EXPECT_EQ(on_disk(), kText);
      }
    }
  }
}

}  // namespace
}  // namespace zelt::testing
