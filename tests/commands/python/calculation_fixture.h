/*
 * Runs calculations through a real Core whose windows are scripted. Calls go in through run, start
 * and cancel; the script the core evaluates in a window comes back to the handler set here, which
 * answers probes itself and passes jobs to on_job. A report travels the other way, by navigating
 * that window to a report address. A test sets pages_do before it starts a run, and waits on the
 * shared state with the polling helpers before it acts on that run.
 */
#pragma once
// A core with an installed runtime marker and scripted calculations pages:
// they report ready as they open, answer probes, and do with each job what
// the test says (report at once or later, never, or something else).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "commands/python/calculation_state.h"
#include "commands/python/host_page.h"
#include "commands/python/runtime_dir.h"
#include "core/files.h"
#include "command_table/calls.h"
#include "platform/linux_core.h"
#include "platform/linux_paths.h"
#include "support/scripted_windows.h"
#include "support/test_core.h"

namespace zelt::testing {

using namespace std::chrono_literals;

struct CalculationFixture : ::testing::Test {
  TempDir root;
  std::shared_ptr<ScriptedWindows> windows = std::make_shared<ScriptedWindows>();
  std::unique_ptr<Core> core;
  // What the page does with a job (its label, the job as it arrived); none: nothing.
  std::function<void(const std::string& label, const Json& job)> on_job;
  std::mutex on_job_mutex;

  CalculationFixture() {
    CoreDeps deps;
    deps.paths = std::make_shared<platform::FixedAppPaths>(root.path() / "data");
    deps.windows = windows;
    deps.config.calculations = CalculationTimes{2'000ms, 2'000ms, 60'000ms};
    core = std::make_unique<Core>(platform::with_linux_seams(std::move(deps)));
    create_dirs(python::python_runtime_dir(*core));
    write_file_atomic(python::python_runtime_dir(*core) / "installed.json", "{}");
    windows->on_open([](ScriptedWindows& w, const std::string& label) {
      w.navigate(label, runtime_report_address(R"({"ready":true})"));
    });
    windows->on_evaluate([this](ScriptedWindows& w, const std::string& label, const std::string& script) {
      if (script == python::probe_script()) {
        w.navigate(label, runtime_report_address(R"({"alive":true})"));
        return;
      }
      const std::string prefix = "window.__zeltRun(";
      ASSERT_TRUE(script.starts_with(prefix) && script.ends_with(")")) << script;
      // Cuts the job out of the call: the prefix is 17 characters and the closing parenthesis one,
      // so a script of 25 characters holds a job of 25 - 17 - 1 = 7, such as {"a":1}.
      const Json job = Json::parse(script.substr(prefix.size(), script.size() - prefix.size() - 1));
      std::function<void(const std::string&, const Json&)> page;
      {
        // The function is copied under the lock and called after it, so a page function may take
        // its time or call pages_do without a deadlock.
        std::lock_guard lock(on_job_mutex);
        page = on_job;
      }
      if (page) page(label, job);
    });
  }
  ~CalculationFixture() override {
    // Members are destroyed in reverse order, which would take on_job and its mutex before the
    // core; resetting the core here keeps them alive for scripts evaluated while it shuts down.
    core.reset();
    windows.reset();
  }

  python::CalculationState& state() { return core->state<python::CalculationState>(); }
  void pages_do(std::function<void(const std::string& label, const Json& job)> page) {
    std::lock_guard lock(on_job_mutex);
    on_job = std::move(page);
  }
  // The page's report for a job.
  void report(const std::string& label, const std::string& message) {
    windows->navigate(label, runtime_report_address(message));
  }
  // The rest is a bare member list without braces, put after the token as it stands; it may not be
  // empty, or the comma would break the JSON.
  static std::string report_of(const Json& job, const std::string& rest = R"("result":"2","stdout":"","stderr":"","ms":1)") {
    return R"({"token":")" + job["token"].get<std::string>() + "\"," + rest + "}";
  }

  Answer run(const std::string& job, std::uint64_t timeout_ms = 20'000, std::optional<std::string> owner = {}) {
    Json payload{{"job", job}, {"timeoutMs", timeout_ms}};
    if (owner) payload["ownerId"] = *owner;
    return call_sync(*core, "python_run", payload);
  }
  std::future<Answer> start(const std::string& job, std::uint64_t timeout_ms = 20'000,
                            std::optional<std::string> owner = {}) {
    // Copies the arguments, as the thread outlives this call. The future comes from std::async, so
    // dropping it blocks until the run has its answer.
    return std::async(std::launch::async, [=, this] { return run(job, timeout_ms, owner); });
  }
  Answer cancel(const std::string& owner) { return call_sync(*core, "python_cancel", Json{{"ownerId", owner}}); }
  static std::string text_of(const Answer& a) { return a.value.is_string() ? a.value.get<std::string>() : dump_compact(a.value); }

  // Waits (a while at most) until `ready` holds.
  static bool eventually(const std::function<bool()>& ready) {
    // At least 2,000 × 5 ms = 10 s, then one last check.
    for (int i = 0; i < 2'000; ++i) {
      if (ready()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return ready();
  }
  bool a_run_is_in_the_page() {
    return eventually([&] { return state().current_token.get().has_value(); });
  }
  // Starting the next call only after this holds fixes the order of the line.
  bool in_line(std::size_t count) {
    return eventually([&] { return state().run_lock.waiting() >= count; });
  }
  std::vector<std::string> opened_labels() {
    std::vector<std::string> out;
    for (const auto& spec : windows->opened()) out.push_back(spec.label);
    return out;
  }
};

}  // namespace zelt::testing
