// Escape on every popup of the page, in the real window at 1440×900,
// 1000×700 and 900×600 with the sidebar, the chat and the properties panel
// open over a note: each is opened as a person opens it (a click, a
// right-click, a typed character), the Escape key closes it, and the focus is
// back where it was before, or on what opened it. The menus, lists and
// panels: the list of open tabs, a tree row's menu and its delete question,
// the space switcher, the chat's history and its mention list, the note's
// export menu, slash menu and versions, a case's resolve menu, the sync
// panel, Quick Ask, Settings, and the properties brought over the note where
// they fold. Each size is kept as a picture with the tree row's menu open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "command_table/calls.h"
#include "commands/identity.h"
#include "core/json.h"
#include "shell/support/page_value.h"
#include "shell/support/pointer_events.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/user_input.h"
#include "shell/support/window_sizes.h"

namespace zelt::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEscapeNotes[] = {"Chamber pump-down after a vent.md", "Gate valve bonnet seal replacement.md",
                                        "RF match tuning at low power.md", "Load lock leak check after the door service.md",
                                        "Wafer chuck helium backside cooling.md", "Turbo pump bearing noise at full speed.md"};
constexpr const char* kEscapeCase = "Chamber pressure overshoots during pump-down";

// Where a shown element's centre is, for the pointer.
std::string centre_of(const std::string& selector) {
  return "const r = document.querySelector(" + Json(selector).dump() + ")?.getBoundingClientRect();"
         "return r && r.width > 0 ? [r.left + r.width / 2, r.top + r.height / 2] : null;";
}

// One popup: how a person opens it, what it is once open, and what opened it.
struct Popup {
  const char* name;
  std::function<bool(WebKitWebView*)> open;
  std::string shown;
  std::string opener;
};

class EscapeWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
  std::string me;

  void seed() {
    fx.prepare();
    me = load_or_create_identity(fx.core(), fx.data_dir()).id;
    const fs::path folder = fx.data_dir() / "workspace" / me;
    fs::create_directories(folder);
    for (const char* name : kEscapeNotes) std::ofstream(folder / name) << "# " << fs::path(name).stem().string() << "\n\nRough to 50 mTorr first.\n";
  }

  // The case of the personal space, which the page's start has made.
  void seed_case() {
    Answer made = call_sync(fx.core(), "db_execute",
                            Json{{"args",
                                  {{"sql",
                                    "INSERT INTO investigations (id, org_id, title, status, hypothesis, created_by, created_at, updated_at) "
                                    "VALUES ('case-esc', ?, ?, 'active', 'A sticking roughing valve', ?, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), "
                                    "strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))"},
                                   {"params", Json::array({me, kEscapeCase, me})},
                                   {"method", "run"}}}});
    ASSERT_TRUE(made.ok) << made.value.dump();
  }

  // Clicks the first shown element of the selector by the pointer, then waits for what should follow.
  static bool click_then(WebKitWebView* view, const std::string& selector, const std::string& text, const std::string& then) {
    return pointer_click(view, selector, text) && wait_for_script(view, then);
  }
};

// The focus is where it was before the popup opened, or on what opened it.
std::string focus_back(const std::string& opener) {
  return "const a = document.activeElement;"
         "return a === window.__focusBefore || (" + Json(opener).dump() + " !== '' && !!document.querySelector(" + Json(opener).dump() +
         ")?.contains(a));";
}

TEST_F(EscapeWindowTest, EscapeClosesEveryPopupHoweverItWasOpenedAndGivesTheFocusBack) {
  seed();
  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.ws-section');"));
  seed_case();
  page_value(view, "localStorage.setItem('zelt-theme', 'light'); return true;");
  webkit_web_view_reload(view);
  wait_loaded(view);
  ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.ws-list [data-path] .ws-row-open').length === 6;"));
  ASSERT_TRUE(open_all_panels(view));
  // Every note opened by the pointer, so that the tabs do not fit; the first one last, to edit it.
  for (int i = 5; i >= 0; --i) {
    const std::string row = ".ws-list [data-path=" + Json(kEscapeNotes[i]).dump() + "] .ws-row-open";
    ASSERT_TRUE(click_then(view, row, "", "return document.querySelector('.tab.active')?.title === " + Json(kEscapeNotes[i]).dump() + ";"))
        << kEscapeNotes[i];
  }
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.main-stage .note-prose');"));
  const std::string first_row = ".ws-list [data-path=" + Json(kEscapeNotes[0]).dump() + "]";

  const std::vector<Popup> popups = {
      {"the list of open tabs",
       [](WebKitWebView* v) { return pointer_click(v, "button[aria-label=\"All open tabs\"]"); },
       ".tab-list-menu", "button[aria-label=\"All open tabs\"]"},
      {"a tree row's menu",
       [&](WebKitWebView* v) {
         const Json at = page_value(v, centre_of(first_row + " .ws-row-open"));
         if (!at.is_array()) return false;
         click_view(v, at[0].get<double>(), at[1].get<double>(), 3);
         return true;
       },
       ".popup-menu[role=menu]", first_row},
      {"a tree row's delete question",
       [&](WebKitWebView* v) {
         // The pointer over the row shows its buttons.
         return pointer_click(v, first_row + " .ws-row-open") && pointer_click(v, first_row + " .ws-row-action.danger");
       },
       ".confirm-dialog[role=alertdialog]", first_row},
      {"the space switcher", [](WebKitWebView* v) { return pointer_click(v, ".space-switcher > button"); }, ".space-menu-list",
       ".space-switcher"},
      {"the chat's history", [](WebKitWebView* v) { return pointer_click(v, "button[aria-label=\"Chat history\"]"); }, ".chat-sessions",
       "button[aria-label=\"Chat history\"]"},
      {"the chat's mention list",
       // Another word each time: the list closed by Escape stays closed on the same word.
       [mentions = 0](WebKitWebView* v) mutable {
         if (!pointer_click(v, "[data-stage-layer=\"chat\"] .chat-input")) return false;
         press_key(v, GDK_KEY_a, GDK_CONTROL_MASK);
         press_key(v, GDK_KEY_BackSpace);
         page_value(v, "window.__focusBefore = document.activeElement; return true;");
         constexpr const char* kWords[] = {"@Cham", "@Gate", "@Turbo"};
         return type_text(v, kWords[mentions++ % 3]);
       },
       ".chat-mentions", "[data-stage-layer=\"chat\"] .chat-input"},
      {"the note's export menu", [](WebKitWebView* v) { return pointer_click(v, ".main-stage .note-editor button", "Export"); },
       ".note-export-menu", ".main-stage .note-actions"},
      {"the note's slash menu",
       [](WebKitWebView* v) {
         if (!pointer_click(v, ".main-stage .note-prose p")) return false;
         page_value(v, "window.__focusBefore = document.activeElement; return true;");
         press_key(v, GDK_KEY_End);
         press_key(v, GDK_KEY_space);
         press_key(v, GDK_KEY_slash);
         return true;
       },
       ".note-slash-menu", ".main-stage .ProseMirror"},
      {"the note's versions", [](WebKitWebView* v) { return pointer_click(v, ".main-stage .note-editor button", "Versions"); },
       ".versions-dialog", ".main-stage .note-actions"},
      {"the sync panel", [](WebKitWebView* v) { return pointer_click(v, ".sync-chip"); }, ".sync-panel", ".sync-chip"},
      {"Quick Ask", [](WebKitWebView* v) { return pointer_click(v, ".titlebar .quick-ask"); }, ".quick-ask-box", ".titlebar .quick-ask"},
      {"Settings", [](WebKitWebView* v) { return pointer_click(v, ".titlebar-tool[aria-label=\"Settings\"]"); }, ".settings-window",
       ".titlebar-tool[aria-label=\"Settings\"]"},
      {"the properties brought over the note",
       [](WebKitWebView* v) { return pointer_click(v, ".main-stage .inspector-toggle[aria-label=\"Show the inspector\"]"); },
       ".main-stage .property-panel.over", ".main-stage .inspector-toggle"},
  };

  for (const auto& size : kCheckedSizes) {
    SCOPED_TRACE(size.name);
    ASSERT_TRUE(resize_main(fx, view, size));
    pump_for(std::chrono::milliseconds(300));
    for (const auto& popup : popups) {
      SCOPED_TRACE(popup.name);
      // The properties fold only where the note would be too narrow beside them.
      if (std::string(popup.shown).find("property-panel") != std::string::npos &&
          page_value(view, "return !!document.querySelector('.main-stage .property-panel:not(.over)');") == Json(true))
        continue;
      page_value(view, "window.__focusBefore = document.activeElement; return true;");
      ASSERT_TRUE(popup.open(view));
      ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector(" + Json(popup.shown).dump() + ");"));
      if (std::string(popup.name) == "a tree row's menu") EXPECT_TRUE(save_window_picture(fx, view, std::string("escape-row-menu-") + size.name + ".png"));
      press_key(view, GDK_KEY_Escape);
      EXPECT_TRUE(wait_for_script(view, "return !document.querySelector(" + Json(popup.shown).dump() + ");"));
      EXPECT_EQ(page_value(view, focus_back(popup.opener)), Json(true))
          << page_value(view, "const a = document.activeElement; return a ? a.tagName + '.' + a.className + ' ' + (a.getAttribute('aria-label') ?? '') : null;").dump();
    }
    // The case's resolve menu, from the case opened in the sidebar's Troubleshoot section.
    ASSERT_TRUE(pointer_click(view, ".section-bar .section[title=\"Troubleshoot\"]"));
    ASSERT_TRUE(wait_for_script(view, "return [...document.querySelectorAll('.section-panel button')].some((b) => b.textContent.includes(" +
                                          Json(kEscapeCase).dump() + "));"));
    page_value(view, "window.__caseButton = [...document.querySelectorAll('.section-panel button')].find((b) => b.textContent.includes(" +
                         Json(kEscapeCase).dump() + ")); window.__caseButton.classList.add('escape-case-row'); return true;");
    ASSERT_TRUE(click_then(view, ".escape-case-row", "", "return !!document.querySelector('.main-stage .case-resolve-button');"));
    page_value(view, "window.__focusBefore = document.activeElement; return true;");
    ASSERT_TRUE(click_then(view, ".main-stage .case-resolve-button", "", "return !!document.querySelector('.main-stage .case-menu');"));
    press_key(view, GDK_KEY_Escape);
    EXPECT_TRUE(wait_for_script(view, "return !document.querySelector('.main-stage .case-menu');")) << "the case's resolve menu";
    EXPECT_EQ(page_value(view, focus_back(".main-stage .case-resolve")), Json(true)) << "the case's resolve menu";
    // Back to the note and the workspace for the next size.
    ASSERT_TRUE(pointer_click(view, ".section-bar .section[title=\"Workspace\"]"));
    ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector(" + Json(first_row + " .ws-row-open").dump() + ");"));
    ASSERT_TRUE(click_then(view, first_row + " .ws-row-open", "", "return !!document.querySelector('.main-stage .note-prose');"));
  }
}

}  // namespace
}  // namespace zelt::testing
