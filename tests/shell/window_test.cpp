// The real window under Xvfb: the embedded front end in "main", its calls
// through the command bridge, the refusals, the policy and the events.
#include <gtest/gtest.h>

#include <thread>

#include "commands/identity.h"
#include "core/files.h"
#include "core/json.h"
#include "desktop/final_sync.h"
#include "shell/support/shell_fixture.h"
#include "shell/support/user_input.h"
#include "support/build_paths.h"

namespace zelt::testing {
namespace {

// Objects from the page compare member by member, whatever their order.
#define EXPECT_JSON(actual, expected) \
  EXPECT_TRUE(json_equal_strict(actual, expected)) << (actual).dump() << " vs " << (expected).dump()

// Calls a command through the page's bridge; {ok, value} or {ok: false, error}.
std::string invoke_js(const std::string& command, const std::string& args_js = "{}") {
  // The command and `args_js` are pasted into the script unescaped, so `args_js` is a JavaScript
  // expression and a single quote in the command would end the string early. The catch turns a
  // refused call into an ordinary value: `run_js` still reports ok, and the refusal is read from
  // `value["ok"]` and `value["error"]`.
  return "try { return { ok: true, value: await window.__ZELT_IPC__.invoke('" + command + "', " + args_js +
         ") }; } catch (e) { return { ok: false, error: e }; }";
}

class WindowTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new test object for each TEST_F, so no test sees the windows or the core
  // state of another.
  ShellFixture fx;
};

// After the local start, the page has read this installation through the
// bridge: Settings, under General, shows the data directory and the account's
// name, and the start page shows neither the installation's id nor the folder.
TEST_F(WindowTest, PageShowsWhatItReadThroughTheBridgeInSettingsAndNotOnTheStartPage) {
  WebKitWebView* view = fx.open_main();
  auto identity = load_or_create_identity(fx.core(), fx.data_dir());
  ASSERT_TRUE(pump_until([&] {
    auto r = run_js(view, "return !!document.querySelector('.start-pane .start-brand');");
    return r.ok && r.value == Json(true);
  }));
  auto start = run_js(view, "return document.querySelector('.start-pane').textContent;");
  ASSERT_TRUE(start.ok) << start.error;
  const std::string start_text = start.value.get<std::string>();
  EXPECT_EQ(start_text.find(identity.id), std::string::npos) << start_text;
  EXPECT_EQ(start_text.find(path_text(fx.data_dir())), std::string::npos) << start_text;

  ASSERT_TRUE(pointer_click(view, ".titlebar-tool[title='Settings']"));
  ASSERT_TRUE(pump_until([&] {
    auto r = run_js(view, "return document.querySelector('.settings-path')?.textContent ?? '';");
    return r.ok && r.value == Json(path_text(fx.data_dir()));
  }));
  auto title = run_js(view, "return document.title;");
  EXPECT_EQ(title.value, Json("Zelt"));
  EXPECT_TRUE(save_snapshot(view, std::string(zelt::testing::build_dir()) + "/main-window.png"));
}

TEST_F(WindowTest, CommandsAnswerThroughTheBridge) {
  WebKitWebView* view = fx.open_main();
  auto dir = run_js(view, invoke_js("data_dir"));
  ASSERT_TRUE(dir.ok) << dir.error;
  // The extra parentheses keep the commas inside the braces from being read as separators of macro
  // arguments.
  EXPECT_JSON(dir.value, (Json{{"ok", true}, {"value", path_text(fx.data_dir())}}));

  auto identity = run_js(view, invoke_js("local_identity"));
  ASSERT_TRUE(identity.ok) << identity.error;
  ASSERT_TRUE(identity.value["ok"] == Json(true)) << identity.value.dump();
  EXPECT_EQ(identity.value["value"]["id"], Json(load_or_create_identity(fx.core(), fx.data_dir()).id));

  auto db = run_js(view, invoke_js("db_execute", "{ args: { sql: 'SELECT 1 AS one', params: [] } }"));
  ASSERT_TRUE(db.ok) << db.error;
  // An answer arrives: the rows once the SQL bridge is built, its refusal before.
  EXPECT_TRUE(db.value.contains("value") || db.value["error"].is_string()) << db.value.dump();

  auto nope = run_js(view, invoke_js("nope"));
  EXPECT_JSON(nope.value, (Json{{"ok", false}, {"error", "Command nope not found"}}));

  // The argument is an array of one element where the command expects two, so decoding fails
  // before the history is looked at; the whole error text is compared.
  auto bad = run_js(view, invoke_js("sync_history", "{ args: ['org'] }"));
  EXPECT_EQ(bad.value["error"], Json("invalid args `args` for command `sync_history`: invalid length 1, expected "
                                     "struct HistoryArgs with 2 elements"));

  auto exit = run_js(view, invoke_js("plugin:process|exit"));
  EXPECT_EQ(exit.value["error"], Json("Command plugin:process|exit not allowed by ACL"));
  auto app_name = run_js(view, invoke_js("plugin:app|name"));
  EXPECT_EQ(app_name.value["value"], Json("Zelt"));
}

TEST_F(WindowTest, InlineScriptsAreBlockedByThePolicy) {
  WebKitWebView* view = fx.open_main();
  // The listener is added before the script element, because the violation event fires only once;
  // the 200 ms wait gives it time to arrive before `violated` is returned.
  auto r = run_js(view,
                  "let violated = '';"
                  "document.addEventListener('securitypolicyviolation', (e) => { violated = e.violatedDirective; });"
                  "const s = document.createElement('script'); s.textContent = 'window.__inlineRan = true;';"
                  "document.head.appendChild(s);"
                  "await new Promise((r) => setTimeout(r, 200));"
                  "const header = (await fetch('/index.html')).headers.get('Content-Security-Policy');"
                  "return { ran: window.__inlineRan === true, violated, header };");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value["ran"], Json(false));
  // `rfind` with position 0 tests for a prefix, so both `script-src` and the narrower
  // `script-src-elem` are accepted.
  EXPECT_EQ(r.value["violated"].get<std::string>().rfind("script-src", 0), 0u) << r.value.dump();
  EXPECT_NE(r.value["header"].get<std::string>().find("script-src 'self' 'sha256-"), std::string::npos);
}

TEST_F(WindowTest, EventsAndChannelMessagesArriveInOrder) {
  WebKitWebView* view = fx.open_main();
  // The arrays hang on `window` because they have to outlive this script: later `run_js` calls
  // read them. The sender addresses channel 1, so the test counts on `registerChannel` handing out
  // that id here.
  auto setup = run_js(view,
                      "window.__seen = []; window.__chan = [];"
                      "window.__ZELT_IPC__.listen('sync-status', (e) => window.__seen.push(e.payload.n));"
                      "window.__ZELT_IPC__.registerChannel((i, m) => window.__chan.push([i, m]));"
                      "return true;");
  ASSERT_TRUE(setup.ok) << setup.error;
  // Sending happens off the main thread, which sits in `join` and runs no main loop meanwhile.
  // `emit` and `send_channel` must therefore not wait for the page, or both threads would hang;
  // delivery goes on once `pump_until` runs.
  std::thread sender([&] {
    for (int i = 0; i < 50; ++i) fx.core().events().emit("sync-status", Json{{"n", i}});
    for (int i = 0; i < 5; ++i) fx.core().events().send_channel(1, Json(i * 10));
  });
  sender.join();
  Json seen;
  ASSERT_TRUE(pump_until([&] {
    seen = run_js(view, "return window.__seen;").value;
    return seen.size() == 50;
  }));
  for (int i = 0; i < 50; ++i) EXPECT_EQ(seen[i], Json(i));
  auto chan = run_js(view, "return window.__chan;").value;
  // Each pair is the message's index and its payload: the send with i = 3 carries 3 * 10 and
  // arrives as [3,30].
  EXPECT_EQ(chan, Json::parse("[[0,0],[1,10],[2,20],[3,30],[4,40]]"));
}

TEST_F(WindowTest, DestroyingMainTakesTheHiddenWindowsAlong) {
  fx.open_main();
  // The labels probe the edges of the match. Anything that starts with `render-check-` goes with
  // main, even with nothing after the dash, while `python-run-` needs a number after it:
  // `python-run-7` goes, `python-run-` and `python-run-x1` stay.
  for (const char* label : {"render-check-a", "render-check-", "python-run-7", "python-run-", "python-run-x1",
                            "render-check"})
    ASSERT_NE(fx.shell().open_hidden_view(label, 200, 100), nullptr);
  fx.shell().destroy_window("main");
  pump_for(std::chrono::milliseconds(50));
  auto labels = fx.shell().windows().labels();
  // Sorted so that the comparison does not depend on the order in which `labels()` lists the
  // windows.
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(labels, (std::vector<std::string>{"python-run-", "python-run-x1", "render-check"}));
}

TEST_F(WindowTest, ThePageClosesItsWindowThroughTheWindowService) {
  WebKitWebView* view = fx.open_main();
  // The window goes before the call could answer.
  auto r = run_js(view,
                  "setTimeout(() => window.__ZELT_IPC__.invoke('plugin:window|close', { label: 'main' }), 50);"
                  "return true;");
  ASSERT_TRUE(r.ok) << r.error;
  // The 50 ms timer lets the script return first, so `r.ok` only shows that the timer was set; the
  // close itself is seen here.
  EXPECT_TRUE(pump_until([&] { return fx.shell().windows().find("main") == nullptr; }));
}

}  // namespace
}  // namespace zelt::testing

namespace zelt::testing {
namespace {

TEST_F(WindowTest, TheCloseOfMainWaitsForTheFinalSync) {
  fx.open_main();
  auto& state = fx.core().state<desktop::FinalSyncState>();
  std::atomic<bool> release{false};
  std::atomic<int> synced{0};
  state.seams.sync_context = [](Core&) { return desktop::SyncContext{std::string("person-1"), false}; };
  state.seams.list_candidates = [](Core&, const std::filesystem::path& data, const std::string& id) {
    return std::vector<desktop::SyncCandidate>{{id, data / "sync", false}};
  };
  state.seams.load_config = [](const std::filesystem::path&) { return std::optional<desktop::FinalSyncConfig>(desktop::FinalSyncConfig{}); };
  state.seams.count_pending_changes = [](db::Connection&, const std::string&, const std::filesystem::path&,
                                         const desktop::SyncInclude&) { return std::int64_t{3}; };
  // This blocks until `release` is set, and the main thread sets it only after pumping for 200 ms.
  // The sync must therefore run on another thread, which is why the flag and the counter are
  // atomic.
  state.seams.run_space_sync = [&](Core&, const desktop::SelectedSpace&, std::string_view mode) {
    EXPECT_EQ(mode, "push");
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ++synced;
  };
  fx.shell().request_close("main");
  pump_for(std::chrono::milliseconds(200));
  // An EXPECT, not an ASSERT: a failure here must still reach the next line, or the sync would
  // wait forever.
  EXPECT_NE(fx.shell().windows().find("main"), nullptr) << "held while the space syncs";
  release = true;
  EXPECT_TRUE(pump_until([&] { return fx.shell().windows().find("main") == nullptr; }));
  // One candidate gives one push, finished before the window went.
  EXPECT_EQ(synced.load(), 1);
}

}  // namespace
}  // namespace zelt::testing
