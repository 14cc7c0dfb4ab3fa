// The Workspace section in the real window, over files put on disk before the
// window opens: notes in folders, a PDF, a ".zelt" folder, one folder of
// 20,000 files and a note an earlier save damaged, with its older version.
// The tree leaves ".zelt" out, the search finds a note, a new note is made,
// the big folder opens and scrolls (the two times are printed), the markdown
// check lists the damaged note and its repair keeps the old text in Versions,
// and the PDF goes into the knowledge base. The section is saved as a picture
// in the build folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "commands/identity.h"
#include "core/json.h"
#include "command_table/calls.h"
#include "shell/support/page_actions.h"
#include "shell/support/shell_fixture.h"
#include "support/build_paths.h"

namespace zelt::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kBigFolderFiles = 20'000;
constexpr const char* kOlder = "# Chamber pump\n\nService notes.\n\n| Part | Torque |\n| --- | --- |\n| Flange bolt | 12 Nm |\n\nCheck [the manual](../manuals/pump-manual.pdf) first.\n";
constexpr const char* kDamaged = "# Chamber pump\n\nService notes, updated after the June PM.\n\nPartTorqueFlange bolt12 Nm\n\nCheck the manual first.\n\n- \\[ \\] order a spare seal\n";
constexpr const char* kRepaired = "# Chamber pump\n\nService notes, updated after the June PM.\n\n| Part | Torque |\n| --- | --- |\n| Flange bolt | 12 Nm |\n\nCheck [the manual](../manuals/pump-manual.pdf) first.\n\n- [ ] order a spare seal\n";

class WorkspaceWindowTest : public ::testing::Test {
 protected:
  ShellFixture fx;
  std::string me;
  fs::path folder;

  Json js(WebKitWebView* view, const std::string& body) {
    auto r = run_js(view, body);
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  Json call(const std::string& name, const Json& args) {
    Answer answer = call_sync(fx.core(), name, Json{{"args", args}});
    EXPECT_TRUE(answer.ok) << name << ": " << answer.value.dump();
    return answer.value;
  }
  void snapshot(WebKitWebView* view, const std::string& name) {
    pump_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/" + name));
  }
  void put(const std::string& path, const std::string& content) {
    fs::create_directories((folder / path).parent_path());
    std::ofstream(folder / path, std::ios::binary) << content;
  }
  std::string on_disk(const std::string& path) {
    std::ifstream in(folder / path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The space's files, made before the window opens; the damaged note through the write
  // command, so its text before the damage is a version.
  void put_workspace() {
    fx.prepare();
    me = load_or_create_identity(fx.core(), fx.data_dir()).id;
    folder = fx.data_dir() / "workspace" / me;
    put("notes/valves/gate-valve.md", "# Gate valve\n\nThe bonnet seal is replaced every 2,000 cycles.\n");
    put("notes/pump-down.md", "# Pump-down\n\nTime to base pressure after a vent: 14 min.\n");
    put("notes/chamber-log.md", "# Chamber log\n");
    put("manuals/pump-manual.pdf", "%PDF-1.4\n% a stand-in manual\n%%EOF\n");
    put("todo.md", "- [ ] clean the load lock\n");
    put(".zelt/runs/r1.log", "ran\n");
    fs::create_directories(folder / "logs");
    for (int i = 0; i < kBigFolderFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "run-%05d.csv", i);
      std::ofstream(folder / "logs" / name) << "t,p\n";
    }
    call("ws_write", {{"path", me + "/notes/pump.md"}, {"content", kOlder}, {"reason", "user"}});
    call("ws_write", {{"path", me + "/notes/pump.md"}, {"content", kDamaged}, {"reason", "agent"}});
  }
};

constexpr const char* kRows = "return [...document.querySelectorAll('.ws-list [data-path]')].map((r) => r.getAttribute('data-path'));";

// Waits in the page, one frame at a time, until the row is drawn; answers the milliseconds since `start`.
std::string until_row(const std::string& path) {
  return "while (!document.querySelector('[data-path=' + JSON.stringify(" + Json(path).dump() +
         ") + ']')) await new Promise((r) => requestAnimationFrame(r));"
         "return performance.now() - start;";
}

TEST_F(WorkspaceWindowTest, BrowsesSearchesCreatesOpensABigFolderAndRepairsADamagedNote) {
  put_workspace();
  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.ws-section');"));
  // Other windows of this user may have left another theme: the pictures are taken in light.
  js(view, "localStorage.setItem('zelt-theme', 'light'); return true;");
  webkit_web_view_reload(view);
  wait_loaded(view);
  ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.ws-list [data-path]').length === 4;"))
      << js(view, "return document.querySelector('.section-panel').textContent;");
  EXPECT_EQ(js(view, kRows), Json::array({"logs", "manuals", "notes", "todo.md"}));

  // The search finds a note by a part of its name; hidden files are never among the results.
  js(view, type_into("document.querySelector('.ws-search-field')", "pump"));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.ws-result-path').length === 3;"))
      << js(view, "return document.querySelector('.section-panel').textContent;");
  EXPECT_EQ(js(view, "return document.querySelector('.ws-result-count').textContent;"), Json("3 results"));
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('.ws-result-path')].map((p) => p.textContent);"),
            Json::array({"notes/pump-down.md", "manuals/pump-manual.pdf", "notes/pump.md"}));
  ASSERT_EQ(js(view, click("Clear the search")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelectorAll('.ws-list [data-path]').length === 4;"));

  // A new note in the notes folder, named with a slash.
  ASSERT_EQ(js(view, click("notes")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('[data-path=\"notes/pump.md\"]');"));
  ASSERT_EQ(js(view, "const row = document.querySelector('[data-path=\"notes\"]');" + click("New file in folder", "row")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return document.activeElement?.classList.contains('ws-name-field');"));
  js(view, type_into("document.activeElement", "RF match/tuning"));
  js(view, "document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })); return true;");
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('[data-path=\"notes/RF match-tuning.md\"]');"));
  EXPECT_TRUE(fs::exists(folder / "notes" / "RF match-tuning.md"));
  EXPECT_EQ(on_disk("notes/RF match-tuning.md"), "");

  // The folder of 20,000 files: only the rows in sight are in the page.
  Json open_ms = js(view, "const start = performance.now();" + button("logs") + ".click();" + until_row("logs/run-00000.csv"));
  ASSERT_TRUE(open_ms.is_number()) << open_ms.dump();
  const Json in_page = js(view, "return document.querySelectorAll('.ws-list [data-path]').length;");
  EXPECT_LT(in_page.get<int>(), 100) << in_page.dump();
  Json scroll_ms = js(view,
                      "const scroller = document.querySelector('.ws-list [data-virtuoso-scroller]');"
                      "const start = performance.now(); scroller.scrollTop = scroller.scrollHeight;" +
                          until_row("todo.md"));
  ASSERT_TRUE(scroll_ms.is_number()) << scroll_ms.dump();
  EXPECT_EQ(js(view, "return !!document.querySelector('[data-path=\"logs/run-19999.csv\"]');"), Json(true));
  std::printf("[ workspace ] 20,000-file folder: opening to its first rows %.1f ms; a scroll to the end to the last rows %.1f ms\n",
              open_ms.get<double>(), scroll_ms.get<double>());
  snapshot(view, "workspace-big-folder.png");
  ASSERT_EQ(js(view, "document.querySelector('.ws-list [data-virtuoso-scroller]').scrollTop = 0; return true;"), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('[data-path=\"logs\"]');"));
  ASSERT_EQ(js(view, click("logs")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !document.querySelector('[data-path=\"logs/run-00000.csv\"]');"));

  // The strip names the PDF the knowledge base lacks.
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.ws-strip-toggle');"));
  EXPECT_EQ(js(view, "return document.querySelector('.ws-strip-toggle').textContent;"), Json("1 document here is not in the knowledge base"));
  ASSERT_EQ(js(view, "document.querySelector('.ws-strip-toggle').click(); return true;"), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.ws-strip-row');"));
  snapshot(view, "workspace.png");

  // The markdown check finds the damaged note; its repair keeps the damaged text as a version.
  ASSERT_EQ(js(view, click("Check markdown files")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.ws-damaged');", std::chrono::seconds(30)))
      << js(view, "return document.querySelector('.ws-repair-dialog')?.textContent;");
  EXPECT_EQ(js(view, "return [...document.querySelectorAll('.ws-damaged-path')].map((p) => p.textContent);"), Json::array({"notes/pump.md"}));
  Json fixes = js(view, "return document.querySelector('.ws-damaged-fixes').textContent;");
  EXPECT_EQ(fixes.get<std::string>().rfind("Fixes a table, the links of a paragraph and a task box, from the version of ", 0), 0u) << fixes.dump();
  ASSERT_EQ(js(view, click("Show the changes to notes/pump.md")), Json(true));
  snapshot(view, "workspace-check.png");
  ASSERT_EQ(js(view, click("Repair notes/pump.md")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('button[aria-label=\"notes/pump.md repaired\"]');"));
  EXPECT_EQ(on_disk("notes/pump.md"), kRepaired);
  Json versions = call("versions_list", {{"org_id", me}, {"kind", "file"}, {"path", "notes/pump.md"}, {"table", nullptr}, {"record_id", nullptr}});
  ASSERT_GE(versions.size(), 2u) << versions.dump();
  Json before = call("versions_content", {{"org_id", me}, {"kind", "file"}, {"path", "notes/pump.md"}, {"table", nullptr},
                                          {"record_id", nullptr}, {"source", versions[0]["source"]}, {"id", versions[0]["id"]}});
  EXPECT_EQ(before, Json(kDamaged));
  ASSERT_EQ(js(view, click("Close", "document.querySelector('.ws-repair-dialog')")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !document.querySelector('.ws-repair-dialog');"));

  // The PDF goes into the knowledge base, and its document opens.
  ASSERT_EQ(js(view, click("Add pump-manual.pdf to knowledge", "document.querySelector('.ws-strip')")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return !document.querySelector('.ws-strip');", std::chrono::seconds(30)));
  Answer stored = call_sync(fx.core(), "db_execute",
                            Json{{"args", {{"sql", "SELECT original_name FROM kb_documents WHERE org_id = ?"}, {"params", Json::array({me})},
                                           {"method", "all"}}}});
  ASSERT_TRUE(stored.ok) << stored.value.dump();
  EXPECT_EQ(stored.value["rows"], Json::array({Json::array({"pump-manual.pdf"})}));
  EXPECT_EQ(js(view, "return document.querySelector('.tab.active .tab-title')?.textContent;"), Json("pump-manual.pdf"));
}

TEST_F(WorkspaceWindowTest, SaysWhenTheWorkspaceCannotBeListedAndWhenItIsEmpty) {
  fx.prepare();
  me = load_or_create_identity(fx.core(), fx.data_dir()).id;
  folder = fx.data_dir() / "workspace" / me;
  // A plain file where the space's folder belongs: nothing can be listed.
  fs::create_directories(folder.parent_path());
  std::ofstream(folder) << "not a folder";
  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.ws-section');"));
  js(view, "localStorage.setItem('zelt-theme', 'light'); return true;");
  webkit_web_view_reload(view);
  wait_loaded(view);
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.ws-section [role=alert]');", std::chrono::seconds(30)));
  Json said = js(view, "return document.querySelector('.ws-section [role=alert]').textContent;");
  EXPECT_EQ(said.get<std::string>().rfind("The workspace could not be listed: ", 0), 0u) << said.dump();
  snapshot(view, "workspace-error.png");

  fs::remove(folder);
  ASSERT_EQ(js(view, click("Try again")), Json(true));
  ASSERT_TRUE(wait_for_script(view, "return document.querySelector('.ws-empty')?.textContent === 'No files yetCreate a file or folder to get started';"))
      << js(view, "return document.querySelector('.ws-section').textContent;");
  snapshot(view, "workspace-empty.png");
}

}  // namespace
}  // namespace zelt::testing
