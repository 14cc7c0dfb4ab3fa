// The note editor in the real window, over notes put on disk before the
// window opens: a note written with "\r\n" line breaks opens as rich text,
// text typed into it through the page's input events is saved with its
// "\r\n" kept, and Versions lists the text it had before. A note of 120,000
// characters, the largest the rich editor takes, opens rich too (the time to
// its rich view, again with its loss check remembered, and that of one typed
// character are printed), and keys typed into it at 1440×900, 1000×700 and
// 900×600 are saved (the page's longest task meanwhile is printed at each).
// The editor is saved as a picture in the build folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

#include "commands/identity.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "shell/support/page_actions.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/user_input.h"
#include "shell/support/window_sizes.h"
#include "support/build_paths.h"

namespace zelt::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLog =
    "# Chamber log\r\n"
    "\r\n"
    "Base pressure after the June PM, measured at the turbo inlet.\r\n"
    "\r\n"
    "| Step | Pressure | Time |\r\n"
    "| --- | --- | --- |\r\n"
    "| Vent | 1 bar | 0 min |\r\n"
    "| Roughing | 5e-2 mbar | 6 min |\r\n"
    "| Turbo | 4e-7 mbar | 14 min |\r\n"
    "\r\n"
    "The leak rate is $Q = V \\frac{\\Delta p}{\\Delta t}$, well below the limit.\r\n"
    "\r\n"
    "- [x] replace the bonnet seal\r\n"
    "- [ ] check the gate valve\r\n"
    "\r\n"
    "> Vent slowly: the chamber window is rated for 1 bar.\r\n";

constexpr const char* kTyped = " Logged by the night shift.";

class NoteEditorWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
  std::string me;
  fs::path folder;

  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  // The time from a click on big.md in the tree to its rich view, measured in the page; the wait is the
  // test's, so a slow machine makes the figure larger, not the test fail.
  Json time_to_rich_view(WebKitWebView* view) {
    js(view, "window.__opened = null; window.__openStart = performance.now(); " + button("big.md") + ".click(); return true;");
    const bool shown = wait_for_script(view,
                                       "if (!document.querySelector('.note-editor .ProseMirror h2')) return false;"
                                       "window.__opened ??= performance.now() - window.__openStart; return true;",
                                       std::chrono::seconds(60));
    return shown ? js(view, "return window.__opened;") : Json(nullptr);
  }
  Json call(const std::string& name, const Json& args) {
    Answer answer = call_sync(fx.core(), name, Json{{"args", args}});
    EXPECT_TRUE(answer.ok) << name << ": " << answer.value.dump();
    return answer.value;
  }
  void put(const std::string& path, const std::string& content) {
    fs::create_directories((folder / path).parent_path());
    std::ofstream(folder / path, std::ios::binary) << content;
  }
  std::string on_disk(const std::string& path) {
    std::ifstream in(folder / path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// Puts the caret at the end of the paragraph that begins with `start` and types
// `text` there as the keyboard does (the page's own input events).
std::string type_after(const std::string& start, const std::string& text) {
  return "const p = [...document.querySelectorAll('.ProseMirror p')].find((e) => e.textContent.startsWith(" + Json(start).dump() +
         "));"
         "if (!p) return false;"
         "document.querySelector('.ProseMirror').focus();"
         "const range = document.createRange(); range.selectNodeContents(p); range.collapse(false);"
         "const selection = window.getSelection(); selection.removeAllRanges(); selection.addRange(range);"
         "await new Promise((r) => requestAnimationFrame(r));"
         "return document.execCommand('insertText', false, " + Json(text).dump() + ");";
}

// Measures the page's longest task from now on: the longest time between two
// turns of a message sent back and forth, which waits for whatever runs between.
constexpr const char* kLongestTaskProbe = R"JS(
  const channel = new MessageChannel();
  let last = performance.now(), running = true;
  window.__probe = { longest: 0, stop: () => (running = false) };
  channel.port1.onmessage = () => {
    const now = performance.now();
    window.__probe.longest = Math.max(window.__probe.longest, now - last);
    last = now;
    if (running) channel.port2.postMessage(0);
  };
  channel.port2.postMessage(0);
  return true;
)JS";

// A note of exactly `length` characters with headings, tables, formulas and links.
std::string long_note(std::size_t length) {
  std::string text;
  for (int i = 0; text.size() < length; ++i) {
    text += "## Chamber " + std::to_string(i) + "\n\nSee [the manual](../manuals/pump.pdf) and the rate $Q = V \\frac{\\Delta p}{\\Delta t}$.\n\n";
    text += "| Part | Torque |\n| --- | --- |\n| Flange bolt | 12 Nm |\n\n";
  }
  text.resize(length - 1);
  return text + "\n";
}

TEST_F(NoteEditorWindowTest, OpensACrlfNoteRichSavesTypedTextWithItsLineBreaksAndListsTheEarlierText) {
  fx.prepare();
  me = load_or_create_identity(fx.core(), fx.data_dir()).id;
  folder = fx.data_dir() / "workspace" / me;
  put("notes/chamber-log.md", kLog);
  put("notes/big.md", long_note(120'000));

  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.ws-section');"));
  // Other windows of this user may have left another theme: the picture is taken in light.
  js(view, "localStorage.setItem('zelt-theme', 'light'); return true;");
  webkit_web_view_reload(view);
  wait_loaded(view);
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('[data-path=\"notes\"]');"));
  ASSERT_EQ(js(view, click("notes")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('[data-path=\"notes/chamber-log.md\"]');"));

  // The "\r\n" note opens as rich text, with its table, formula and task list.
  ASSERT_EQ(js(view, click("chamber-log.md")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.note-editor .ProseMirror');"))
      << js(view, "return document.querySelector('.main-view')?.textContent;");
  EXPECT_EQ(js(view, "return document.querySelectorAll('.ProseMirror table tr').length;"), Json(4));
  EXPECT_EQ(js(view, "return document.querySelectorAll('.ProseMirror .note-math .katex').length;"), Json(1));
  EXPECT_EQ(js(view, "return document.querySelectorAll('.ProseMirror ul[data-type=\"taskList\"] > li').length;"), Json(2));

  // Typed text is saved 700 ms later, with every line break "\r\n" as before.
  ASSERT_EQ(js(view, type_after("Base pressure", kTyped)), Json(true));
  std::string expected = kLog;
  const std::string after = "the turbo inlet.";
  expected.insert(expected.find(after) + after.size(), kTyped);
  ASSERT_TRUE(pump_until([&] { return on_disk("notes/chamber-log.md") == expected; }, std::chrono::seconds(10)))
      << on_disk("notes/chamber-log.md");

  // Versions lists the text before the edit.
  Json versions = call("versions_list", {{"org_id", me}, {"kind", "file"}, {"path", "notes/chamber-log.md"}, {"table", nullptr}, {"record_id", nullptr}});
  ASSERT_GE(versions.size(), 1u) << versions.dump();
  EXPECT_EQ(call("versions_content", {{"org_id", me}, {"kind", "file"}, {"path", "notes/chamber-log.md"}, {"table", nullptr},
                                      {"record_id", nullptr}, {"source", versions[0]["source"]}, {"id", versions[0]["id"]}}),
            Json(kLog));
  js(view, "document.querySelector('.ProseMirror').blur(); window.getSelection().removeAllRanges(); return true;");
  pump_for(std::chrono::milliseconds(400));
  EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/note-editor.png"));

  ASSERT_EQ(js(view, click("Versions", "document.querySelector('.note-editor')")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.versions-entry').length > 0;"))
      << js(view, "return document.querySelector('.versions-dialog')?.textContent;");
  ASSERT_EQ(js(view, "document.querySelector('.versions-entry').click(); return true;"), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return [...document.querySelectorAll('.versions-line')].some((l) => l.textContent.includes('measured at the turbo inlet.') && !l.textContent.includes('night shift'));"))
      << js(view, "return document.querySelector('.versions-preview')?.textContent;");
  ASSERT_EQ(js(view, click("Close", "document.querySelector('.versions-dialog')")), Json(true));

  // The largest note that still opens rich.
  Json open_ms = time_to_rich_view(view);
  ASSERT_TRUE(open_ms.is_number()) << open_ms.dump();
  std::printf("[ note editor ] a 120,000-character note: from the click to its rich view %.1f ms\n", open_ms.get<double>());
  // Opened again, its loss check is remembered: the rest is the editor's own reading and drawing.
  ASSERT_EQ(js(view, click("chamber-log.md")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.note-editor .ProseMirror table');"));
  Json again_ms = time_to_rich_view(view);
  ASSERT_TRUE(again_ms.is_number()) << again_ms.dump();
  std::printf("[ note editor ] the same note opened again, its loss check remembered: %.1f ms\n", again_ms.get<double>());
  // One typed character in it: the editor's own update and the note's Markdown written out.
  Json key_ms = js(view,
                   "const p = document.querySelector('.ProseMirror p'); document.querySelector('.ProseMirror').focus();"
                   "const range = document.createRange(); range.selectNodeContents(p); range.collapse(false);"
                   "window.getSelection().removeAllRanges(); window.getSelection().addRange(range);"
                   "await new Promise((r) => requestAnimationFrame(r));"
                   "const start = performance.now(); document.execCommand('insertText', false, 'x'); return performance.now() - start;");
  ASSERT_TRUE(key_ms.is_number()) << key_ms.dump();
  std::printf("[ note editor ] a 120,000-character note: one typed character %.1f ms\n", key_ms.get<double>());

  // Keys typed into it and the save that follows at each window size, with the page's longest task
  // measured: a probe posts itself a message again and again, and the longest wait between two of them is
  // the longest task.
  std::string typed = "x";
  for (const auto& [size, word] : {std::pair{kCheckedSizes[0], " torqued"}, std::pair{kCheckedSizes[1], " shimmed"}, std::pair{kCheckedSizes[2], " lapped"}}) {
    SCOPED_TRACE(size.name);
    ASSERT_TRUE(resize_main(fx, view, size));
    pump_for(std::chrono::milliseconds(300));
    js(view, kLongestTaskProbe);
    ASSERT_TRUE(type_text(view, word));
    typed += word;
    ASSERT_TRUE(pump_until([&] { return on_disk("notes/big.md").find(typed) != std::string::npos; }, std::chrono::seconds(20)))
        << js(view, "return document.querySelector('.ProseMirror p')?.textContent;").dump();
    pump_for(std::chrono::milliseconds(500));
    Json longest = js(view, "window.__probe.stop(); return window.__probe.longest;");
    ASSERT_TRUE(longest.is_number()) << longest.dump();
    std::printf("[ note editor ] a 120,000-character note at %s: typed into and saved, the page's longest task %.1f ms\n", size.name,
                longest.get<double>());
  }
}

}  // namespace
}  // namespace zelt::testing
