// The exports in the real window, over files put on disk before the window
// opens: a note with a table, a display formula and a picture beside it is
// exported from its editor's menu as HTML (the picture inside as a data
// address) and as PDF; an HTML page that loads MathJax from a "CDN" (a server
// on 127.0.0.1 that counts what reaches it) is exported as PDF with its
// formula typeset by the application's own copy and no request made. The save
// dialog is the shell's own, answered here with a path of the test. The menu
// and the first page of each PDF are saved as pictures in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include <gtk/gtk.h>

#include "commands/identity.h"
#include "core/files.h"
#include "core/json.h"
#include "shell/support/command_output.h"
#include "shell/support/page_actions.h"
#include "shell/support/shell_fixture.h"
#include "support/build_paths.h"
#include "support/http_server.h"
#include "support/picture_fixtures.h"
#include "support/test_core.h"

namespace zelt::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPumpNote =
    "# Chamber pump\n\n"
    "Service notes after the June PM.\n\n"
    "| Part | Torque |\n| --- | --- |\n| Flange bolt | 12 Nm |\n| Gate valve | 8 Nm |\n\n"
    "The leak rate follows from the pressure rise:\n\n"
    "$$Q = \\frac{V \\, \\Delta p}{\\Delta t}$$\n\n"
    "![Pump flange](img/flange.png)\n";

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// What the save dialog suggested.
struct SaveAsked {
  std::string name;
  std::string filter;
};

// The save dialogs on the screen. The shell's native chooser shows GTK's own
// dialog here (no portal in the test session).
std::vector<GtkFileChooser*> shown_file_choosers() {
  GList* windows = gtk_window_list_toplevels();
  std::vector<GtkFileChooser*> found;
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
      found.push_back(GTK_FILE_CHOOSER(w->data));
  g_list_free(windows);
  return found;
}

class ExportsWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
  TestHttpServer cdn;
  TempDir out;
  std::string me;
  fs::path folder;

  // Waits for a new save dialog, notes what it suggests, and chooses `path` as a person would.
  std::optional<SaveAsked> answer_save_dialog(const fs::path& path) {
    GtkFileChooser* chooser = nullptr;
    const bool shown = pump_until(
        [&] {
          // One answered may still be listed for a moment.
          for (GtkFileChooser* c : shown_file_choosers())
            if (!g_object_get_data(G_OBJECT(c), "zelt-answered")) chooser = c;
          return chooser != nullptr;
        },
        20s);
    if (!shown) return std::nullopt;
    g_object_set_data(G_OBJECT(chooser), "zelt-answered", GINT_TO_POINTER(1));
    SaveAsked asked;
    gchar* name = gtk_file_chooser_get_current_name(chooser);
    asked.name = name ? name : "";
    g_free(name);
    GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
    if (filter && gtk_file_filter_get_name(filter)) asked.filter = gtk_file_filter_get_name(filter);
    // The chooser loads the folder before it takes a name in it, and refuses
    // "Save" until it has: the folder first, then the name, then Save again
    // until the dialog goes.
    gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    pump_until([&] {
      gchar* now = gtk_file_chooser_get_current_folder(chooser);
      const bool there = now && path.parent_path() == now;
      g_free(now);
      return there;
    });
    gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
    const bool gone = pump_until(
        [&] {
          if (!gtk_widget_get_visible(GTK_WIDGET(chooser))) return true;
          gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
          pump_for(200ms);
          return !gtk_widget_get_visible(GTK_WIDGET(chooser));
        },
        20s);
    if (!gone) return std::nullopt;
    return asked;
  }

  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  void snapshot(WebKitWebView* view, const std::string& name) {
    pump_for(500ms);
    EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/" + name));
  }
  void put(const std::string& path, const std::string& content) {
    fs::create_directories((folder / path).parent_path());
    std::ofstream(folder / path, std::ios::binary) << content;
  }
  // The page: maths loaded from the "CDN".
  std::string page() {
    return "<!doctype html>\n<html><head><title>Run 7</title>"
           "<script id=\"MathJax-script\" async src=\"" + cdn.url("/npm/mathjax@3/es5/tex-mml-chtml.js") + "\"></script>"
           "<style>body { font: 15px/1.5 sans-serif; margin: 28px 36px; }</style></head>"
           "<body><h1>Chamber run 7</h1><p>The base pressure follows the square law</p><p>$$x^2$$</p></body></html>\n";
  }
  void put_workspace() {
    fx.prepare();
    me = load_or_create_identity(fx.core(), fx.data_dir()).id;
    folder = fx.data_dir() / "workspace" / me;
    put("notes/pump.md", kPumpNote);
    put("notes/img/flange.png", png_file(pattern_image(240, 120, 3)));
    put("reports/run-7.html", page());
  }
  // Waits until the toast says `toast` (the titles are recorded as toasts come), and the file is there.
  bool exported(WebKitWebView* view, const fs::path& file, const std::string& toast) {
    return wait_for_script(view, "return window.__toasts.includes(" + Json(toast).dump() + ");", 90s) && fs::exists(file) &&
           fs::file_size(file) > 0;
  }
  // The first page of the PDF as a picture in the build folder.
  void first_page_picture(const fs::path& pdf, const std::string& name) {
    const std::string prefix = std::string(zelt::testing::build_dir()) + "/" + name;
    command_output("pdftoppm -png -r 72 -f 1 -l 1 -singlefile " + quoted(pdf) + " '" + prefix + "'");
    EXPECT_TRUE(fs::exists(prefix + ".png")) << name;
  }
};

std::string enabled(const std::string& name, const std::string& within = "document") {
  return "const b = " + button(name, within) + "; return !!b && !b.disabled;";
}
constexpr const char* kMenu = "document.querySelector('.note-export-menu')";
constexpr const char* kOpenMenu = "const b = document.querySelector('.note-export > button'); if (!b) return false; b.click(); return true;";

TEST_F(ExportsWindowTest, ANoteExportsAsHtmlAndPdfAndAPageAsPdfWithItsMathsTypesetOffline) {
  cdn.serve("/npm/mathjax@3/es5/tex-mml-chtml.js", "window.fromTheCdn = true;", 200, "text/javascript");
  put_workspace();
  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.ws-section');"));
  js(view, "localStorage.setItem('zelt-theme', 'light'); return true;");
  webkit_web_view_reload(view);
  wait_loaded(view);
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('[data-path=\"notes\"]');"));
  // Every toast's title, kept after the toast goes.
  js(view,
     "window.__toasts = []; new MutationObserver(() => { for (const t of document.querySelectorAll('[data-sonner-toast] [data-title]'))"
     " if (!t.__seen) { t.__seen = true; window.__toasts.push(t.textContent); } }).observe(document.body, { subtree: true, childList: true });"
     "return true;");

  // The note opens in its editor, whose export menu offers the three formats.
  ASSERT_EQ(js(view, click("notes")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!" + button("pump.md") + ";"));
  ASSERT_EQ(js(view, click("pump.md")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.note-prose table') && !!document.querySelector('.note-export');"))
      << js(view, "return document.querySelector('.note-editor')?.textContent ?? null;");
  EXPECT_EQ(js(view, "return document.querySelector('.note-export > button').title;"), Json("Export this note as PDF, HTML, or text"));
  ASSERT_EQ(js(view, kOpenMenu), Json(true));
  ASSERT_TRUE(wait_for_script(view, std::string("return !!") + kMenu + ";"));
  EXPECT_EQ(js(view, std::string("return [...") + kMenu + ".querySelectorAll('[role=menuitem]')].map((m) => m.textContent);"),
            Json::array({"PDF", "HTML", "Plain text"}));
  snapshot(view, "export-menu.png");

  // "HTML": the dialog suggests the note's name; the file carries its picture as a data address.
  const fs::path html = out.path() / "pump.html";
  ASSERT_EQ(js(view, click("HTML", kMenu)), Json(true));
  std::optional<SaveAsked> asked = answer_save_dialog(html);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->name, "pump.html");
  EXPECT_EQ(asked->filter, "HTML");
  ASSERT_TRUE(exported(view, html, "Exported HTML"));
  const std::string document = read_file_or_throw(html);
  EXPECT_EQ(document.rfind("<!doctype html>", 0), 0u);
  EXPECT_NE(document.find("<title>pump</title>"), std::string::npos);
  EXPECT_NE(document.find("<img src=\"data:image/png;base64,iVBOR"), std::string::npos) << document.substr(0, 400);
  EXPECT_NE(document.find("src:url(data:font/woff2;base64,"), std::string::npos);
  EXPECT_NE(document.find("katex-html"), std::string::npos);
  EXPECT_EQ(document.find("class=\"katex-mathml\""), std::string::npos);
  EXPECT_EQ(document.find("src=\"img/flange.png\""), std::string::npos)
      << document.substr(document.find("img/flange.png") > 200 ? document.find("img/flange.png") - 200 : 0, 400);

  // "PDF": rendered by the native side from the same document.
  const fs::path note_pdf = out.path() / "pump.pdf";
  ASSERT_TRUE(wait_for_script(view, "return !document.querySelector('.note-export > button').disabled;"));
  ASSERT_EQ(js(view, kOpenMenu), Json(true));
  ASSERT_TRUE(wait_for_script(view, std::string("return !!") + kMenu + ";"));
  ASSERT_EQ(js(view, click("PDF", kMenu)), Json(true));
  asked = answer_save_dialog(note_pdf);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->name, "pump.pdf");
  EXPECT_EQ(asked->filter, "PDF");
  ASSERT_TRUE(exported(view, note_pdf, "Exported PDF"));
  EXPECT_EQ(read_file_or_throw(note_pdf).rfind("%PDF-", 0), 0u);
  const std::string note_text = command_output("pdftotext -layout " + quoted(note_pdf) + " -");
  EXPECT_NE(note_text.find("Chamber pump"), std::string::npos) << note_text;
  EXPECT_NE(note_text.find("Flange bolt"), std::string::npos) << note_text;
  EXPECT_EQ(note_text.find("\\frac"), std::string::npos) << note_text;
  EXPECT_EQ(note_text.find("$$"), std::string::npos) << note_text;
  first_page_picture(note_pdf, "export-note");

  // The page's "Export PDF": typeset by the application's own MathJax, nothing asked of the "CDN".
  ASSERT_EQ(js(view, click("reports")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!" + button("run-7.html") + ";"));
  ASSERT_EQ(js(view, click("run-7.html")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!" + button("Export PDF", "document.querySelector('.page-header')") + ";"));
  EXPECT_EQ(js(view, "return !!" + button("Save a copy", "document.querySelector('.page-header')") + ";"), Json(true));
  const fs::path page_pdf = out.path() / "run-7.pdf";
  ASSERT_EQ(js(view, click("Export PDF", "document.querySelector('.page-header')")), Json(true));
  asked = answer_save_dialog(page_pdf);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->name, "run-7.pdf");
  EXPECT_EQ(asked->filter, "PDF");
  ASSERT_TRUE(exported(view, page_pdf, "Exported"))
      << js(view, "return window.__toasts;").dump();
  EXPECT_EQ(read_file_or_throw(page_pdf).rfind("%PDF-", 0), 0u);
  const std::string page_text = command_output("pdftotext " + quoted(page_pdf) + " -");
  EXPECT_NE(page_text.find("Chamber run 7"), std::string::npos) << page_text;
  // Typeset as drawn glyphs: the TeX is gone from the page's text.
  EXPECT_EQ(page_text.find("x^2"), std::string::npos) << page_text;
  EXPECT_EQ(page_text.find("$$"), std::string::npos) << page_text;
  EXPECT_EQ(cdn.requests().size(), 0u);
  first_page_picture(page_pdf, "export-page");

  // "Save a copy" keeps the page's text as it is.
  const fs::path copy = out.path() / "run-7.html";
  ASSERT_TRUE(wait_for_script(view, enabled("Save a copy", "document.querySelector('.page-header')")));
  js(view, "window.__toasts = []; return true;");
  ASSERT_EQ(js(view, click("Save a copy", "document.querySelector('.page-header')")), Json(true));
  asked = answer_save_dialog(copy);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->name, "run-7.html");
  EXPECT_EQ(asked->filter, "HTML");
  ASSERT_TRUE(exported(view, copy, "Exported")) << js(view, "return window.__toasts;").dump();
  EXPECT_EQ(read_file_or_throw(copy), page());
}

}  // namespace
}  // namespace zelt::testing
