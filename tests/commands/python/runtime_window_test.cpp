// The calculations window's life with scripted pages: created and waited
// for, probed and reused, replaced, failed starts, and the warm-up's idle close.
#include <gtest/gtest.h>

#include <thread>

#include "commands/python/calculation_state.h"
#include "commands/python/host_page.h"
#include "commands/python/runtime_window.h"
#include "core/error.h"
#include "platform/linux_core.h"
#include "platform/linux_paths.h"
#include "support/scripted_windows.h"
#include "support/test_core.h"

namespace zelt::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kReady = R"({"ready":true})";
constexpr const char* kAlive = R"({"alive":true})";

// Gives each test a core over scripted windows, with waits short enough that running into them is
// cheap. The third time is how long a prepared window may stand idle; some tests raise it.
struct WindowFixture : ::testing::Test {
  TempDir root;
  std::shared_ptr<ScriptedWindows> windows = std::make_shared<ScriptedWindows>();
  std::unique_ptr<Core> core;

  explicit WindowFixture(CalculationTimes times = {300ms, 300ms, 300ms}) { make_core(times); }
  ~WindowFixture() override {
    // The core goes first, while the windows and the folder behind its paths are still there.
    core.reset();
    windows.reset();
  }
  // Called again, it swaps in a core with fresh calculation state over the same folder. Without a
  // seam the scripted windows are used.
  void make_core(CalculationTimes times, std::shared_ptr<platform::HiddenWindows> seam = nullptr) {
    CoreDeps deps;
    deps.paths = std::make_shared<platform::FixedAppPaths>(root.path() / "data");
    deps.windows = seam ? seam : windows;
    deps.config.calculations = times;
    core = std::make_unique<Core>(platform::with_linux_seams(std::move(deps)));
  }
  python::CalculationState& state() { return core->state<python::CalculationState>(); }

  // Pages that report ready as they open and answer probes.
  void healthy_pages() {
    // The report comes while the window opens, so its waiter has to be registered before that or
    // the report would be dropped.
    windows->on_open([](ScriptedWindows& w, const std::string& label) { w.navigate(label, runtime_report_address(kReady)); });
    windows->on_evaluate([](ScriptedWindows& w, const std::string& label, const std::string& script) {
      // Answers the probe script alone; other scripts get no reply from the page.
      if (script == python::probe_script()) w.navigate(label, runtime_report_address(kAlive));
    });
  }
  std::string ensure_error() {
    try {
      python::ensure_runtime_window(*core);
    } catch (const AppError& e) {
      return e.what();
    }
    return "no failure";
  }
  std::vector<std::string> opened_labels() {
    std::vector<std::string> out;
    for (const auto& spec : windows->opened()) out.push_back(spec.label);
    return out;
  }
};

TEST_F(WindowFixture, TheFirstWindowIsCreatedAndTheNextCallProbesAndReusesIt) {
  healthy_pages();
  EXPECT_EQ(python::ensure_runtime_window(*core), "python-run-1");
  auto opened = windows->opened();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].address, "pyodide://localhost/host.html");
  EXPECT_EQ(opened[0].title, "Zelt calculations");
  EXPECT_EQ(opened[0].width, 900);
  EXPECT_EQ(opened[0].height, 700);
  EXPECT_TRUE(opened[0].private_browsing);
  EXPECT_EQ(state().window_label.get(), "python-run-1");

  EXPECT_EQ(python::ensure_runtime_window(*core), "python-run-1");
  EXPECT_EQ(opened_labels(), std::vector<std::string>{"python-run-1"});
  auto scripts = windows->evaluated();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].first, "python-run-1");
  // An answered probe must not leave its waiter behind.
  EXPECT_FALSE(state().waiters.has("alive:python-run-1"));
}

TEST_F(WindowFixture, AWindowThatFailsItsProbeOrWentAwayIsReplaced) {
  healthy_pages();
  ASSERT_EQ(python::ensure_runtime_window(*core), "python-run-1");
  windows->on_evaluate(nullptr);  // the page's script thread is stuck
  // With no answer to the probe, the old window is closed and a new one opened. The number in the
  // label goes up, so a late report from the old page cannot complete the new window's waiter.
  EXPECT_EQ(python::ensure_runtime_window(*core), "python-run-2");
  EXPECT_EQ(windows->labels(), std::vector<std::string>{"python-run-2"});
  EXPECT_FALSE(state().waiters.has("alive:python-run-1"));

  // The recorded label still names this window, so the next call has to notice that it no longer
  // exists.
  windows->destroy("python-run-2");  // gone some other way ("main" closed)
  EXPECT_EQ(python::ensure_runtime_window(*core), "python-run-3");
  EXPECT_EQ(state().window_label.get(), "python-run-3");
}

TEST_F(WindowFixture, FailedStartsEndWithTheirSentenceAndLeaveNoWindow) {
  windows->on_open([](ScriptedWindows& w, const std::string& label) {
    w.navigate(label, runtime_report_address(R"({"fatal":"pyodide.mjs: SyntaxError"})"));
  });
  EXPECT_EQ(ensure_error(), "the Python runtime did not start: pyodide.mjs: SyntaxError");
  EXPECT_TRUE(windows->labels().empty());
  EXPECT_FALSE(state().window_label.get());

  windows->on_open(nullptr);  // a page that never reports
  // The sentence says 45 s whatever times the core was given; here the wait ends after 300 ms.
  EXPECT_EQ(ensure_error(), "the Python runtime did not start within 45 s");
  EXPECT_TRUE(windows->labels().empty());
  EXPECT_FALSE(state().waiters.has("ready:python-run-2"));

  // The failed first start used up its number, so the second try is python-run-2.
  EXPECT_EQ(opened_labels(), (std::vector<std::string>{"python-run-1", "python-run-2"}));
}

TEST_F(WindowFixture, WithoutAShellTheSeamsSentenceIsTheFailure) {
  make_core({300ms, 300ms, 300ms}, std::make_shared<platform::NoHiddenWindows>());
  EXPECT_EQ(ensure_error(), "hidden windows are not available in this process");
  // The waiter is registered before the window is asked for, so a window that cannot open must
  // take it away again.
  EXPECT_FALSE(state().waiters.has("ready:python-run-1"));
}

// Runs the warm-up of `generation` to its end on a worker.
void warm_up(Core& core, std::uint64_t generation) {
  std::thread task([&] { python::prewarm_runtime_window(core, generation); });
  task.join();
}

TEST_F(WindowFixture, APreparedWindowNoRunTakesIsClosedAfterItsIdleTime) {
  healthy_pages();
  // A new core is at generation 0, so this warm-up is current. It opens the window, waits out the
  // 300 ms and, finding the label untouched, closes the window and clears the label.
  warm_up(*core, 0);
  EXPECT_EQ(opened_labels(), std::vector<std::string>{"python-run-1"});
  EXPECT_TRUE(windows->labels().empty());
  EXPECT_FALSE(state().window_label.get());
}

TEST_F(WindowFixture, AWarmUpWhoseGenerationChangedDoesNothing) {
  healthy_pages();
  // Raises the generation from 0 to 1, which makes the warm-up for 0 out of date before it starts.
  EXPECT_EQ(python::end_run_generation(*core), 1u);
  warm_up(*core, 0);
  EXPECT_TRUE(windows->opened().empty());
}

TEST_F(WindowFixture, ALabelARunHasTakenIsNotClosed) {
  // An idle time of 1500 ms leaves room to take the label before the warm-up wakes.
  make_core({300ms, 300ms, 1500ms});
  healthy_pages();
  std::thread task([&] { python::prewarm_runtime_window(*core, 0); });
  // A run takes the prepared window while the warm-up sleeps.
  while (!state().window_label.get()) std::this_thread::yield();
  {
    FifoSemaphore::Slot lock(state().run_lock);
    // Taking the label also empties it. The warm-up then finds its window no longer recorded as
    // free and leaves it open for the run.
    EXPECT_EQ(state().window_label.take(), "python-run-1");
  }
  task.join();
  EXPECT_EQ(windows->labels(), std::vector<std::string>{"python-run-1"});
}

TEST_F(WindowFixture, TheEndOfTheCoreEndsTheWarmUpsWait) {
  make_core({300ms, 300ms, 240s});
  healthy_pages();
  // Returns without waiting for the warm-up, unlike the direct call in the other tests, so the
  // core can be ended while it sleeps.
  python::start_prewarm(*core, 0);
  while (!state().window_label.get()) std::this_thread::yield();
  // Would wait for 240 s without the shutdown signal.
  core.reset();
  // Ending the wait this way does not close the window.
  EXPECT_EQ(windows->labels(), std::vector<std::string>{"python-run-1"});
}

TEST_F(WindowFixture, ANewerRunsEndCutsAnOlderWarmUpsWaitShort) {
  make_core({300ms, 300ms, 240s});
  healthy_pages();
  std::thread task([&] { python::prewarm_runtime_window(*core, 0); });
  while (!state().window_label.get()) std::this_thread::yield();
  // Changes the generation and wakes the sleeping warm-up; without the wake-up the join below
  // would take 240 s.
  python::end_run_generation(*core);
  task.join();
  // The newer run's own warm-up decides about the window.
  EXPECT_EQ(windows->labels(), std::vector<std::string>{"python-run-1"});
}

}  // namespace
}  // namespace zelt::testing
