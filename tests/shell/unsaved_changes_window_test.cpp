// Nothing typed is lost by closing, in the real window at 1440×900, 1000×700
// and 900×600 with the sidebar, the chat and the properties panel open, by
// clicks and keys only. "New File", a name and Enter open the new note with
// the caret in it, so the keys typed at once go into it; a press in the page
// below its text puts the caret back at the end; closing its tab a moment
// later (Ctrl+W) saves the text without a question, and so does closing the
// window.
// Only a tab whose file changed elsewhere meanwhile asks "You have unsaved
// changes. Close anyway?", as a dialog of the program, modal to the window,
// whose default is Cancel: Enter keeps the tab, its edits and the other
// program's file; OK closes the tab and the file keeps what the other program
// wrote. The window's close asks the same and stays open on Enter. The editor
// and the dialog are kept as pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "commands/identity.h"
#include "core/json.h"
#include "shell/support/page_value.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/user_input.h"
#include "shell/support/window_sizes.h"

namespace zelt::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kQuestion = "You have unsaved changes. Close anyway?";
constexpr const char* kText = "t,p\n0,1013\n";
constexpr const char* kElsewhere = "t,p\n0,1013\n1,870\n";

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

constexpr const char* kActiveTabTitle = "return document.querySelector('.tab.active .tab-title')?.textContent ?? null;";
constexpr const char* kTabCount = "return document.querySelectorAll('.tab-list .tab').length;";

class UnsavedChangesWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
  fs::path folder;

  WebKitWebView* open_window() {
    fx.prepare();
    const std::string me = load_or_create_identity(fx.core(), fx.data_dir()).id;
    folder = fx.data_dir() / "workspace" / me;
    fs::create_directories(folder);
    std::ofstream(folder / "pump-down.txt") << kText;
    WebKitWebView* view = fx.open_main();
    EXPECT_TRUE(wait_for_script(view, "return !!document.querySelector('.ws-section');"));
    page_value(view, "localStorage.setItem('zelt-theme', 'light'); return true;");
    webkit_web_view_reload(view);
    wait_loaded(view);
    EXPECT_TRUE(wait_for_script(view, "return !!document.querySelector('[data-path=\"pump-down.txt\"] .ws-row-open');"));
    EXPECT_TRUE(open_all_panels(view));
    return view;
  }

  std::string on_disk(const std::string& name) {
    std::ifstream in(folder / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Closes the active tab by its ×, as the pointer does, and answers the question shown meanwhile (if any).
  GtkWidget* close_active_tab(WebKitWebView* view) {
    EXPECT_TRUE(pointer_click(view, ".tab.active .tab-close"));
    pump_until([] { return shown_question() != nullptr; }, std::chrono::milliseconds(1500));
    return shown_question();
  }

  // The question as the user sees it: its text, the program's title, modal to "main"; kept as a picture over the window.
  void look_at_question(GtkWidget* dialog, GdkPixbuf* picture, const std::string& name) {
    EXPECT_EQ(question_text(dialog), kQuestion);
    EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(dialog))), "Zelt");
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    EXPECT_EQ(GTK_WIDGET(gtk_window_get_transient_for(GTK_WINDOW(dialog))), fx.shell().windows().find("main")->toplevel);
    pump_for(std::chrono::milliseconds(200));
    draw_over(picture, fx, dialog);
    EXPECT_TRUE(save_picture(picture, name));
  }
};

// A press in the note's page, below its text, where a short note leaves the page empty.
constexpr const char* kBelowTheText = R"JS(
  const page = document.querySelector('[data-stage-layer="main"] .note-rich-scroll').getBoundingClientRect();
  const text = document.querySelector('[data-stage-layer="main"] .ProseMirror').getBoundingClientRect();
  if (page.bottom - text.bottom < 60) return null;
  return [page.left + page.width * 0.8, page.bottom - 30];
)JS";

constexpr const char* kCaretInNote = "return !!document.activeElement?.closest('[data-stage-layer=\"main\"] .ProseMirror');";

TEST_F(UnsavedChangesWindowTest, TextTypedRightAfterNewFileIsSavedWhenItsTabOrTheWindowCloses) {
  WebKitWebView* view = open_window();
  for (const auto& size : kCheckedSizes) {
    SCOPED_TRACE(size.name);
    ASSERT_TRUE(resize_main(fx, view, size));
    const std::string name = std::string("shift-") + size.name;

    ASSERT_TRUE(pointer_click(view, "button[aria-label=\"New File\"]"));
    ASSERT_TRUE(wait_for_script(view, "return document.activeElement?.classList.contains('ws-name-field') ?? false;"));
    ASSERT_TRUE(type_text(view, name + "\n"));
    ASSERT_TRUE(wait_for_script(view, std::string("return document.querySelector('.tab.active .tab-title')?.textContent === ") +
                                          Json(name + ".md").dump() + " && !!document.activeElement?.closest('.ProseMirror');"))
        << page_value(view, kActiveTabTitle).dump() << " " << page_value(view, "return document.activeElement?.className ?? null;").dump();
    // The keys go into the note at once.
    ASSERT_TRUE(type_text(view, "Pump down took 14 min"));
    ASSERT_TRUE(wait_for_script(view, "return document.querySelector('[data-stage-layer=\"main\"] .ProseMirror')?.textContent === 'Pump down took 14 min';"));

    // Away from the note, then a press in its empty page below the text: the caret is back at its end.
    ASSERT_TRUE(pointer_click(view, ".tab.active .tab-title"));
    ASSERT_TRUE(wait_for_script(view, "return !document.activeElement?.closest('.ProseMirror');"));
    Json below = page_value(view, kBelowTheText);
    ASSERT_TRUE(below.is_array()) << below.dump();
    click_at(view, below[0].get<double>(), below[1].get<double>());
    ASSERT_TRUE(wait_for_script(view, kCaretInNote));
    ASSERT_TRUE(type_text(view, " and held"));
    ASSERT_TRUE(wait_for_script(view, "return document.querySelector('[data-stage-layer=\"main\"] .ProseMirror')?.textContent === 'Pump down took 14 min and held';"));
    EXPECT_TRUE(save_window_picture(fx, view, std::string("new-note-typed-") + size.name + ".png"));

    // Closed by Ctrl+W right after the last key: saved, no question. (A click aims at a × that moves
    // when the save that runs meanwhile takes the unsaved mark away; the next test clicks it.)
    const int tabs = page_value(view, kTabCount).get<int>();
    press_key(view, GDK_KEY_w, GDK_CONTROL_MASK);
    pump_until([] { return shown_question() != nullptr; }, std::chrono::milliseconds(1500));
    EXPECT_EQ(shown_question(), nullptr) << "asked although nothing was lost";
    ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.tab-list .tab').length === " + std::to_string(tabs - 1) + ";"))
        << page_value(view, "return document.querySelector('.tab-list').outerHTML;").dump() << on_disk(name + ".md");
    EXPECT_EQ(on_disk(name + ".md"), "Pump down took 14 min and held\n");
  }

  // The window closed a moment after typing into a new note: the note is saved before it goes.
  ASSERT_TRUE(pointer_click(view, "button[aria-label=\"New File\"]"));
  ASSERT_TRUE(wait_for_script(view, "return document.activeElement?.classList.contains('ws-name-field') ?? false;"));
  ASSERT_TRUE(type_text(view, "last\n"));
  ASSERT_TRUE(wait_for_script(view, kCaretInNote));
  ASSERT_TRUE(type_text(view, "Left at 18:40"));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('[data-stage-layer=\"main\"] .ProseMirror')?.textContent === 'Left at 18:40';"));
  gtk_window_close(GTK_WINDOW(fx.shell().windows().find("main")->toplevel));
  ASSERT_TRUE(pump_until([&] { return fx.shell().windows().find("main") == nullptr; }));
  EXPECT_EQ(shown_question(), nullptr);
  EXPECT_EQ(on_disk("last.md"), "Left at 18:40\n");
}

TEST_F(UnsavedChangesWindowTest, OnlyAFileChangedElsewhereAsksAndEnterKeepsEverything) {
  WebKitWebView* view = open_window();
  ASSERT_TRUE(pointer_click(view, "[data-path=\"pump-down.txt\"] .ws-row-open"));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('[data-stage-layer=\"main\"] textarea');"));
  ASSERT_TRUE(pointer_click(view, "[data-stage-layer=\"main\"] textarea"));
  press_key(view, GDK_KEY_End, GDK_CONTROL_MASK);
  ASSERT_TRUE(type_text(view, "6,0.05\n"));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.tab.active .tab-title')?.textContent === '● pump-down.txt';"));
  // Another program writes the file meanwhile.
  std::ofstream(folder / "pump-down.txt", std::ios::trunc) << kElsewhere;

  for (const auto& size : kCheckedSizes) {
    SCOPED_TRACE(size.name);
    ASSERT_TRUE(resize_main(fx, view, size));
    GdkPixbuf* picture = window_picture(fx, view);
    GtkWidget* dialog = close_active_tab(view);
    ASSERT_NE(dialog, nullptr);
    look_at_question(dialog, picture, std::string("unsaved-question-") + size.name + ".png");
    // Enter is Cancel: the tab, its edits and the other program's file stay.
    press_key_in(dialog, GDK_KEY_Return);
    ASSERT_TRUE(pump_until([] { return shown_question() == nullptr; }));
    EXPECT_TRUE(wait_for_script(view, "return document.querySelector('.tab.active .tab-title')?.textContent === '● pump-down.txt';"));
    EXPECT_EQ(page_value(view, "return document.querySelector('[data-stage-layer=\"main\"] textarea').value;"), Json(std::string(kText) + "6,0.05\n"));
    EXPECT_EQ(on_disk("pump-down.txt"), kElsewhere);
  }

  // The window's close asks the same, and Enter keeps it open.
  gtk_window_close(GTK_WINDOW(fx.shell().windows().find("main")->toplevel));
  ASSERT_TRUE(pump_until([] { return shown_question() != nullptr; }));
  EXPECT_EQ(question_text(shown_question()), kQuestion);
  press_key_in(shown_question(), GDK_KEY_Return);
  ASSERT_TRUE(pump_until([] { return shown_question() == nullptr; }));
  pump_for(std::chrono::milliseconds(300));
  ASSERT_NE(fx.shell().windows().find("main"), nullptr);
  EXPECT_EQ(page_value(view, kActiveTabTitle), Json("● pump-down.txt"));

  // OK closes the tab; the file keeps what the other program wrote.
  GtkWidget* dialog = close_active_tab(view);
  ASSERT_NE(dialog, nullptr);
  gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK)));
  ASSERT_TRUE(pump_until([] { return shown_question() == nullptr; }));
  EXPECT_TRUE(wait_for_script(view, "return document.querySelectorAll('.tab-list .tab').length === 0;"));
  EXPECT_EQ(on_disk("pump-down.txt"), kElsewhere);
}

}  // namespace
}  // namespace zelt::testing
