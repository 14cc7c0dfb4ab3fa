// The calculations window in the real web view under Xvfb: the host page
// loads the runtime through the `pyodide` scheme (the npm package's core
// files, wheels the test makes), takes jobs and reports through the window's
// navigation filter; failed starts, the idle close and the hidden window's limits.
#include <gtest/gtest.h>

#include <future>

#include "commands/python/calculation_state.h"
#include "commands/python/runtime_window.h"
#include "core/base64.h"
#include "core/error.h"
#include "core/files.h"
#include "desktop/window_labels.h"
#include "shell/shell_hidden_windows.h"
#include "shell/support/shell_fixture.h"
#include "support/python_runtime_fixtures.h"

namespace zelt::testing {
namespace {

using namespace std::chrono_literals;

// A stand-in for matplotlib.pyplot: figures whose PNG bytes have chosen sizes,
// drawn through the standard calls the page makes.
constexpr const char* kFakePyplot = R"PY(
class _Figure:
    def __init__(self, size):
        self.size = size

    def savefig(self, buffer, format=None, dpi=None, bbox_inches=None):
        if (format, dpi, bbox_inches) != ("png", 90, "tight"):
            raise ValueError("unexpected savefig arguments")
        buffer.write(b"\x89PNG" + b"\0" * (self.size - 4))

_open = {}

def fake_figures(sizes):
    for number, size in enumerate(sizes, start=1):
        _open[number] = _Figure(size)

def get_fignums():
    return sorted(_open)

def figure(number):
    return _open[number]

def close(which):
    if which == "all":
        _open.clear()
)PY";

// The runtime folder of an installed runtime: the npm package's core files
// with a test lock that lists the test's wheels.
void install_test_runtime(const std::filesystem::path& data_dir) {
  // The folder's last part repeats the version that installed.json states at the end of this
  // function, and install_stub_runtime uses the same path. A change of version has to reach all
  // these places together.
  const auto folder = data_dir / "pyodide" / "314.0.7";
  create_dirs(folder);
  TestPackage demo = test_package("zeltdemo");
  TestPackage bad = test_package("zeltbad");
  TestPackage plots{"matplotlib", {}, {"matplotlib-1.0.0-py3-none-any.whl",
                                       make_wheel("matplotlib", "1.0.0", {{"pyplot.py", kFakePyplot}})}};
  Json lock = test_lock({demo, bad, plots});
  // The lock's digest for zeltbad is replaced after the lock is built, while the wheel is written
  // below exactly as made. The two disagree, so a job that imports zeltbad is expected to report
  // an error naming the package, and zeltdemo next to it still loads.
  lock["packages"]["zeltbad"]["sha256"] = std::string(64, '0');
  Json files = Json::array();
  for (const char* name : {"pyodide.mjs", "pyodide.asm.mjs", "pyodide.asm.wasm", "python_stdlib.zip"}) {
    write_file_atomic(folder / name, npm_runtime_file(name));
    files.push_back(name);
  }
  write_file_atomic(folder / "pyodide-lock.json", lock.dump());
  files.push_back("pyodide-lock.json");
  for (const auto* p : {&demo, &bad, &plots}) {
    write_file_atomic(folder / p->file.name, p->file.bytes);
    files.push_back(p->file.name);
  }
  // Written last, once `files` holds the four core files, the lock and the three wheels: eight
  // names, each added next to the write of its file. A file added to the folder needs its name in
  // this list too.
  write_file_atomic(folder / "installed.json", Json{{"version", "314.0.7"}, {"files", files}}.dump());
}

// A runtime folder whose pyodide.mjs is the given module.
void install_stub_runtime(const std::filesystem::path& data_dir, const std::string& module) {
  // This is the folder install_test_runtime fills, so a second call in one test overwrites
  // pyodide.mjs and the next start loads the new module.
  const auto folder = data_dir / "pyodide" / "314.0.7";
  create_dirs(folder);
  write_file_atomic(folder / "pyodide.mjs", module);
  write_file_atomic(folder / "installed.json", R"({"files":["pyodide.mjs"]})");
}

// A runtime that loads at once and runs nothing: enough for the window's life.
constexpr const char* kInstantRuntime =
    "export async function loadPyodide() { return { runPython() {}, async loadPackage() {} }; }";

// Only the calculation times differ from a default AppConfig. They have to be in the config before
// the shell fixture is built, which is why they come in through the constructors below.
AppConfig with_times(CalculationTimes times) {
  AppConfig config;
  config.calculations = times;
  return config;
}

// Tests call ensure() for a window label and pass that label to run_job or run_code. The blocking
// calls go to a worker thread through on_worker, because the web view needs this thread's main
// loop to go on running while they wait.
class CalculationWindowTest : public ::testing::Test {
 protected:
  explicit CalculationWindowTest(CalculationTimes times = {})
      : fx(with_times(times)) {}

  python::CalculationState& state() { return fx.core().state<python::CalculationState>(); }

  // Runs `work` on a worker while this thread runs the main loop.
  template <class F>
  auto on_worker(F work, std::chrono::seconds limit = 120s) -> decltype(work()) {
    // A direct call here would block the loop that the web view's answers arrive on. The future
    // carries the result back, and get() also throws again on the test's thread whatever `work`
    // threw.
    auto done = std::async(std::launch::async, std::move(work));
    pump_until([&] { return done.wait_for(0s) == std::future_status::ready; }, limit);
    return done.get();
  }

  // The ready window's label, or the failure's sentence.
  std::string ensure() {
    // Success and failure both come back as text, so a test compares either with one EXPECT_EQ:
    // "python-run-1" for a window, "failed: ..." for an AppError. Other exception types pass
    // through on_worker to the test.
    return on_worker([&]() -> std::string {
      try {
        return python::ensure_runtime_window(fx.core());
      } catch (const AppError& e) {
        return std::string("failed: ") + e.what();
      }
    });
  }

  // Hands the job to the page under a token of the test's own and answers the report.
  Json run_job(const std::string& label, Json job) {
    // Each job of a test gets its own token, "job-1", "job-2" and so on. The waiter is registered
    // before the script is sent, since a quick page could otherwise report a token nobody waits
    // for.
    const std::string token = "job-" + std::to_string(++jobs_);
    job["token"] = token;
    auto report = state().waiters.add(token);
    std::string script = "window.__zeltRun(" + dump_compact(job) + ")";
    on_worker([&] { fx.core().hidden_windows().evaluate(label, script); });
    pump_until([&] { return report.wait_for(0s) == std::future_status::ready; }, 60s);
    // After 60 s without a report the waiter is taken out again, so the token does not stay
    // registered, and the caller gets a null Json beside the recorded failure.
    if (report.wait_for(0s) != std::future_status::ready) {
      state().waiters.remove(token);
      ADD_FAILURE() << "no report for " << job.dump();
      return Json();
    }
    python::RunOutcome outcome = report.get();
    EXPECT_FALSE(outcome.failed) << outcome.text;
    Json parsed = Json::parse(outcome.text);
    // The page sends the token back inside the report. Comparing it shows that this answer belongs
    // to this job and not to an earlier one.
    EXPECT_EQ(parsed["token"], Json(token));
    return parsed;
  }
  Json run_code(const std::string& label, const std::string& code) { return run_job(label, Json{{"code", code}}); }

  // Looks the view up afresh by label and gives null for a label the shell does not hold, so
  // callers check the pointer before they run scripts in it.
  WebKitWebView* view_of(const std::string& label) {
    const shell::WebWindow* window = fx.shell().windows().find(label);
    return window ? window->view : nullptr;
  }
  std::vector<std::string> runtime_windows() {
    std::vector<std::string> out;
    for (const auto& label : fx.shell().windows().labels())
      if (desktop::is_python_window_label(label)) out.push_back(label);
    return out;
  }

  ShellFixture fx;

 private:
  int jobs_ = 0;
};

// One window serves the whole test, so later jobs also show that earlier ones left it usable. The
// endless loop has to stay the last step: after it the first page answers nothing more.
TEST_F(CalculationWindowTest, TheRuntimeLoadsRunsJobsAndIsProbedBeforeReuse) {
  install_test_runtime(fx.data_dir());
  const std::string label = ensure();
  ASSERT_EQ(label, "python-run-1");
  WebKitWebView* view = view_of(label);
  ASSERT_NE(view, nullptr);
  // A property set on `window` is lost when the page loads again. Reading 1 back after the second
  // ensure() therefore proves that the same page was reused, which an equal label alone would not.
  ASSERT_TRUE(run_js(view, "window.__sameLoad = 1; return 1;").ok);
  // The next call probes the ready window and reuses it: no new page load.
  EXPECT_EQ(ensure(), label);
  EXPECT_EQ(run_js(view, "return window.__sameLoad;").value, Json(1));

  Json sum = run_code(label, "2 + 2");
  EXPECT_EQ(sum["result"], Json("4"));
  EXPECT_EQ(sum["stdout"], Json(""));
  EXPECT_EQ(sum["stderr"], Json(""));
  EXPECT_TRUE(sum["ms"].is_number_integer());
  // The comparison covers the order of the members as well as their names, so a new member in the
  // report needs its place in this list.
  std::vector<std::string> members;
  for (auto it = sum.begin(); it != sum.end(); ++it) members.push_back(it.key());
  EXPECT_EQ(members, (std::vector<std::string>{"token", "result", "stdout", "stderr", "ms"}));

  EXPECT_FALSE(run_code(label, "x = 3").contains("result"));
  EXPECT_EQ(run_code(label, "print(1)")["stdout"], Json("1\n"));
  // The loop prints 30,000 lines of two characters, 60,000 in all. The first 20,000 are kept, that
  // is 10,000 whole lines, and the mark follows after one more line break.
  Json lines = run_code(label, "for _ in range(30000):\n    print('x')");
  std::string kept;
  while (kept.size() < 20000) kept += "x\n";
  EXPECT_EQ(lines["stdout"], Json(kept + "\n... (cut)"));

  // The file travels as base64 under its bare name and the code reads it below /data. The next job
  // sends no files and expects the path to be gone, so a job's files do not outlast it.
  Json read = run_job(label, Json{{"code", "open('/data/in.txt').read()"},
                                  {"files", Json::array({Json{{"name", "in.txt"}, {"data", base64_encode("hello")}}})}});
  EXPECT_EQ(read["result"], Json("hello"));
  // Python's booleans arrive as the page's own: the text form is the page's.
  EXPECT_EQ(run_code(label, "import os\nos.path.exists('/data/in.txt')")["result"], Json("false"));

  Json raised = run_code(label, "raise ValueError('boom')");
  EXPECT_NE(raised["error"].get<std::string>().find("ValueError: boom"), std::string::npos) << raised.dump();
  EXPECT_FALSE(raised.contains("result"));
  // Errors are cut at the front, since Python puts the message at the end of a traceback: 3 dots
  // and the last 3,000 characters make 3,003, and END survives.
  std::string long_error = run_code(label, "raise ValueError('x' * 5000 + 'END')")["error"].get<std::string>();
  EXPECT_EQ(long_error.size(), 3003u);
  EXPECT_TRUE(long_error.starts_with("...x")) << long_error.substr(0, 20);
  EXPECT_NE(long_error.find("END"), std::string::npos);

  Json imported = run_code(label, "import zeltdemo\nzeltdemo.__version__");
  EXPECT_EQ(imported["result"], Json("1.0.8")) << imported.dump();
  EXPECT_EQ(imported["stdout"], Json(""));
  EXPECT_TRUE(run_code(label, "import zeltbad")["error"].get<std::string>().find("zeltbad") != std::string::npos);

  // The closing bracket directly after the port shows that the sentence names only the origin: the
  // path /x of the request is left out.
  Json fetched = run_code(label, "from pyodide.http import pyfetch\nawait pyfetch('https://127.0.0.1:9/x')");
  EXPECT_NE(fetched["error"].get<std::string>().find(
                "calculations in Zelt have no network access (https://127.0.0.1:9)"),
            std::string::npos)
      << fetched.dump();

  // Five figures of 64 bytes are small, so the limit met here is the count: four are returned and
  // one is counted as dropped. Each holds the 4 bytes of the mark and 60 zero bytes, which is what
  // the first is compared with.
  Json five = run_code(label, "import matplotlib.pyplot as plt\nplt.fake_figures([64] * 5)");
  ASSERT_TRUE(five.contains("figures")) << five.dump();
  EXPECT_EQ(five["figures"].size(), 4u);
  EXPECT_EQ(five["figures"][0], Json(base64_encode(std::string("\x89PNG", 4) + std::string(60, '\0'))));
  EXPECT_EQ(five["figures_dropped"], Json(1));
  // A single figure of 240,000 bytes, 320,000 characters in base64, is dropped for its size. The
  // list is still present but empty, which also shows that none of the five figures of the job
  // before came back.
  Json huge = run_code(label, "import matplotlib.pyplot as plt\nplt.fake_figures([240000])");
  EXPECT_EQ(huge["figures"], Json::array());
  EXPECT_EQ(huge["figures_dropped"], Json(1));

  // The hidden window: no bridge, no new windows, no other site.
  EXPECT_EQ(run_js(view, "return typeof window.__ZELT_IPC__;").value, Json("undefined"));
  // The labels are taken before the attempt and compared after 300 ms of main loop, so a window
  // that opened late would be seen as well.
  const auto before = fx.shell().windows().labels();
  EXPECT_EQ(run_js(view, "return window.open('about:blank') === null;").value, Json(true));
  pump_for(300ms);
  EXPECT_EQ(fx.shell().windows().labels(), before);
  // Copied into a string because the pointer belongs to the view and may not outlive a change of
  // address.
  const std::string page = webkit_web_view_get_uri(view);
  EXPECT_TRUE(run_js(view, "location.href = 'https://127.0.0.1:9/'; return 1;").ok);
  pump_for(500ms);
  EXPECT_EQ(std::string(webkit_web_view_get_uri(view)), page);
  EXPECT_EQ(run_code(label, "1 + 1")["result"], Json("2"));

  // A page whose script thread is stuck fails its probe and is replaced.
  on_worker([&] { fx.core().hidden_windows().evaluate(label, "while (true) {}"); });
  // The counter moves on and the stuck window's label is not used again, so a new label together
  // with a single entry in the list shows a replacement and not a second window.
  EXPECT_EQ(ensure(), "python-run-2");
  EXPECT_EQ(runtime_windows(), std::vector<std::string>{"python-run-2"});
}

class CalculationStartTest : public CalculationWindowTest {
 protected:
  // Short times let the starts that fail and the idle close finish within seconds.
  CalculationStartTest() : CalculationWindowTest({10s, 3s, 1s}) {}
};

// The first stub throws while its module loads, and its own message ends the sentence. The second
// returns a promise that never settles, so only the time limit can end the start. The expected
// text says 45 s although this fixture sets 10, 3 and 1 s.
TEST_F(CalculationStartTest, FailedStartsEndWithTheirSentenceAndLeaveNoWindow) {
  install_stub_runtime(fx.data_dir(), "throw new Error('the runtime is broken');");
  EXPECT_EQ(ensure(), "failed: the Python runtime did not start: the runtime is broken");
  EXPECT_TRUE(runtime_windows().empty());

  install_stub_runtime(fx.data_dir(), "export function loadPyodide() { return new Promise(() => {}); }");
  EXPECT_EQ(ensure(), "failed: the Python runtime did not start within 45 s");
  EXPECT_TRUE(runtime_windows().empty());
}

TEST_F(CalculationStartTest, AnUnusedPreparedWindowClosesAfterItsIdleTime) {
  install_stub_runtime(fx.data_dir(), kInstantRuntime);
  // The checks follow directly, with no further wait: by the time the call returns, the idle time
  // has passed and the window is closed.
  on_worker([&] {
    python::prewarm_runtime_window(fx.core(), 0);
    return 0;
  });
  EXPECT_FALSE(state().window_label.get());
  EXPECT_TRUE(runtime_windows().empty());
  // No label and no window would also be true if nothing had been opened. The counter at 1 shows
  // that a window was made and then closed.
  EXPECT_EQ(state().window_counter.load(), 1u);
}

TEST_F(CalculationStartTest, DestroyingMainDestroysTheCalculationsWindows) {
  install_stub_runtime(fx.data_dir(), kInstantRuntime);
  fx.open_main();
  ASSERT_EQ(ensure(), "python-run-1");
  fx.shell().destroy_window("main");
  // Gives the main loop time to finish what destroying "main" set off before the remaining labels
  // are read.
  pump_for(100ms);
  EXPECT_TRUE(on_worker([&] { return fx.core().hidden_windows().labels(); }).empty());
}

// The calculation commands as the page calls them, through "main"'s bridge.
class CalculationCommandsTest : public CalculationWindowTest {
 protected:
  // Starts the call in the page and waits for its answer: {"ok": value} or {"error": text}.
  Json invoke(WebKitWebView* view, const std::string& name, const Json& args, std::chrono::seconds limit = 120s) {
    start(view, name, args);
    return answer(view, limit);
  }
  void start(WebKitWebView* view, const std::string& name, const Json& args) {
    // The script returns at once and the promise fills `__answer` later. The reset to null comes
    // first, so answer() cannot pick up the result of an earlier call.
    ASSERT_TRUE(run_js(view, "window.__answer = null; window.__ZELT_IPC__.invoke('" + name + "', " + args.dump() +
                                 ").then(v => { window.__answer = {ok: v}; }, e => { window.__answer = {error: String(e)}; });"
                                 " return 1;")
                    .ok);
  }
  Json answer(WebKitWebView* view, std::chrono::seconds limit = 120s) {
    Json out;
    pump_until(
        [&] {
          auto r = run_js(view, "return window.__answer;");
          // Both outcomes are stored as objects, so null means the call is still running. A call
          // that outlasts the limit leaves `out` null.
          if (r.ok && r.value.is_object()) out = r.value;
          return !out.is_null();
        },
        limit);
    return out;
  }
  // `job` is JSON text inside the JSON arguments, so it is encoded twice. Without an owner,
  // ownerId is sent as null.
  static Json job(const std::string& code, std::optional<std::string> owner = {}) {
    return Json{{"job", dump_compact(Json{{"code", code}})},
                {"timeoutMs", 20'000},
                {"ownerId", owner ? Json(*owner) : Json()}};
  }
};

TEST_F(CalculationCommandsTest, ARunAnswersThePagesReportAFreshInterpreterEachTimeAndStopEndsARun) {
  install_test_runtime(fx.data_dir());
  WebKitWebView* view = fx.open_main();
  const Json first = invoke(view, "python_run", job("print(1)\n2+2"));
  ASSERT_TRUE(first.contains("ok") && first["ok"].is_string()) << first.dump();
  const Json report = Json::parse(first["ok"].get<std::string>());
  EXPECT_EQ(report["result"], Json("4"));
  EXPECT_EQ(report["stdout"], Json("1\n"));
  EXPECT_EQ(report["token"].get<std::string>().size(), 36u);
  EXPECT_TRUE(report["ms"].is_number_integer());

  ASSERT_TRUE(invoke(view, "python_run", job("secret = 7")).contains("ok"));
  // The name set by the run before must be unknown here. The Python error does not reject the
  // call: it comes back under "ok", inside the report.
  const Json second = invoke(view, "python_run", job("secret"));
  ASSERT_TRUE(second.contains("ok")) << second.dump();
  EXPECT_NE(Json::parse(second["ok"].get<std::string>())["error"].get<std::string>().find("NameError"),
            std::string::npos)
      << second.dump();

  start(view, "python_run", job("while True: pass", "chat-1"));
  // The stop is sent only once a run is registered as current; sent earlier, it could find nothing
  // to end. It names the same owner, chat-1, as the run.
  ASSERT_TRUE(pump_until([&] { return state().current_token.get().has_value(); }, 60s));
  const Json stop = run_js(view, "return await window.__ZELT_IPC__.invoke('python_cancel', {ownerId: 'chat-1'});").value;
  EXPECT_EQ(stop, Json(true));
  EXPECT_EQ(answer(view, 30s), Json({{"error", "stopped: the user pressed Stop"}}));
  // A run after the stop shows that ending the endless loop did not leave the calculations
  // blocked.
  const Json after = invoke(view, "python_run", job("1 + 1"));
  ASSERT_TRUE(after.contains("ok")) << after.dump();
  EXPECT_EQ(Json::parse(after["ok"].get<std::string>())["result"], Json("2"));
}

TEST(ShellHiddenWindowsTest, WithoutAShellEveryCallAnswersAtOnce) {
  shell::ShellHiddenWindows windows;
  platform::HiddenWindowSpec spec;
  spec.label = "python-run-1";
  try {
    windows.open(std::move(spec));
    // Reached only if open() returns normally. Without this line the test would pass when nothing
    // is thrown.
    ADD_FAILURE() << "a window opened without a shell";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), platform::kNoHiddenWindows);
  }
  EXPECT_THROW(windows.evaluate("python-run-1", "1"), std::runtime_error);
  EXPECT_FALSE(windows.is_open("python-run-1"));
  EXPECT_TRUE(windows.labels().empty());
  // Has no expectation of its own: an exception thrown here would fail the test, so destroying an
  // unknown label must pass quietly.
  windows.destroy("python-run-1");
}

}  // namespace
}  // namespace zelt::testing
