// The note editor's slash menu in the real window, at 1440×900, 1000×700 and
// 900×600 with the sidebar, the chat and the properties panel open: typed
// after the first line it opens at the caret, 6 px below the line (above it
// when the editor is too short for the menu there); typed on the last line in
// sight it opens above the line; always inside the editor.
// Each is kept as a picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "commands/identity.h"
#include "core/json.h"
#include "shell/support/page_value.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/window_sizes.h"

namespace zelt::testing {
namespace {

namespace fs = std::filesystem;

// Puts the caret at the end of the paragraph (first or last in sight) and
// types " /" as the keyboard does (the menu opens on a "/" after a space).
std::string slash_after(const char* which) {
  return std::string("const all = [...document.querySelectorAll('.ProseMirror p')];"
                     "const scroller = document.querySelector('.note-rich-scroll');"
                     "const box = scroller.getBoundingClientRect();") +
         (std::string(which) == "first" ? "const p = all[0];"
                                         : "scroller.scrollTop = scroller.scrollHeight;"
                                           "await new Promise((r) => requestAnimationFrame(r));"
                                           "const p = all.filter((e) => e.getBoundingClientRect().bottom <= box.bottom - 4).pop();") +
         "document.querySelector('.ProseMirror').focus();"
         "const range = document.createRange(); range.selectNodeContents(p); range.collapse(false);"
         "getSelection().removeAllRanges(); getSelection().addRange(range);"
         "await new Promise((r) => requestAnimationFrame(r));"
         "document.execCommand('insertText', false, ' '); document.execCommand('insertText', false, '/');"
         "for (let i = 0; i < 60 && !document.querySelector('.note-slash-menu[style*=\"top\"]:not([style*=\"hidden\"])'); i++)"
         "  await new Promise((r) => requestAnimationFrame(r));"
         // The typed "/" itself, which the menu lines up with.
         "const typed = getSelection().getRangeAt(0).cloneRange(); typed.setStart(typed.startContainer, typed.startOffset - 1);"
         "const caret = typed.getBoundingClientRect();"
         "const menu = document.querySelector('.note-slash-menu').getBoundingClientRect();"
         "const editor = document.querySelector('.note-rich').getBoundingClientRect();"
         "return { dx: Math.round(menu.left - caret.left), below: Math.round(menu.top - caret.bottom), above: Math.round(caret.top - menu.bottom),"
         "  inside: menu.left >= editor.left && menu.right <= editor.right && menu.top >= editor.top && menu.bottom <= editor.bottom,"
         "  room: Math.round(editor.right - caret.left), width: Math.round(menu.width),"
         "  roomBelow: Math.round(editor.bottom - caret.bottom), height: Math.round(menu.height) };";
}

// Escape closes the menu; the typed " /" is taken back.
constexpr const char* kCloseMenu =
    "document.querySelector('.ProseMirror').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));"
    "document.execCommand('delete'); document.execCommand('delete');"
    "for (let i = 0; i < 30 && document.querySelector('.note-slash-menu'); i++) await new Promise((r) => requestAnimationFrame(r));"
    "return !document.querySelector('.note-slash-menu');";

class SlashMenuWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
};

TEST_F(SlashMenuWindowTest, TheMenuOpensAtTheCaretInsideTheEditorAtEverySize) {
  fx.prepare();
  const std::string me = load_or_create_identity(fx.core(), fx.data_dir()).id;
  const fs::path folder = fx.data_dir() / "workspace" / me;
  fs::create_directories(folder);
  std::ofstream note(folder / "shift-log.md");
  note << "# Shift log\n\n";
  for (int i = 1; i <= 40; ++i) note << "Entry " << i << ": chamber vented, pumped down, base pressure reached.\n\n";
  note.close();

  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.ws-section');"));
  page_value(view, "localStorage.setItem('zelt-theme', 'light'); return true;");
  webkit_web_view_reload(view);
  wait_loaded(view);
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('[data-path=\"shift-log.md\"] .ws-row-open');"));
  ASSERT_TRUE(open_all_panels(view));
  page_value(view, "document.querySelector('[data-path=\"shift-log.md\"] .ws-row-open').click(); return true;");
  ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.ProseMirror p').length === 40;"));

  for (const auto& size : kCheckedSizes) {
    SCOPED_TRACE(size.name);
    ASSERT_TRUE(resize_main(fx, view, size));
    page_value(view, "document.querySelector('.note-rich-scroll').scrollTop = 0; return true;");

    Json below = page_value(view, slash_after("first"));
    ASSERT_TRUE(below.is_object()) << below.dump();
    // At the caret when the editor has room for the menu there, else held inside at the editor's edge.
    if (below["room"].get<int>() >= below["width"].get<int>() + 4) EXPECT_LE(std::abs(below["dx"].get<int>()), 1) << below.dump();
    // Below the line when the editor has room for it there, else above.
    if (below["roomBelow"].get<int>() >= below["height"].get<int>() + 10)
      EXPECT_EQ(below["below"], Json(6)) << below.dump();
    else
      EXPECT_EQ(below["above"], Json(6)) << below.dump();
    EXPECT_EQ(below["inside"], Json(true)) << below.dump();
    EXPECT_TRUE(save_window_picture(fx, view, std::string("slash-menu-below-") + size.name + ".png"));
    EXPECT_EQ(page_value(view, kCloseMenu), Json(true));

    Json above = page_value(view, slash_after("last"));
    ASSERT_TRUE(above.is_object()) << above.dump();
    EXPECT_EQ(above["above"], Json(6)) << above.dump();
    EXPECT_EQ(above["inside"], Json(true)) << above.dump();
    EXPECT_TRUE(save_window_picture(fx, view, std::string("slash-menu-above-") + size.name + ".png"));
    EXPECT_EQ(page_value(view, kCloseMenu), Json(true));
  }
}

}  // namespace
}  // namespace zelt::testing
