// Calculations with scripted pages: the checks before a job waits in line,
// the job on its way to the page and the report back, the time limit, the
// line, Stop, and the failures that must let the next run go.
#include <gtest/gtest.h>

#include <algorithm>

#include "commands/python/calculation_fixture.h"
#include "commands/python/calculation_job.h"

namespace zelt::testing {
namespace {

struct CalculationRunTest : CalculationFixture {};

constexpr const char* kStopped = "stopped: the user pressed Stop";
constexpr const char* kBadName =
    "an input file name may not be a path, hidden, longer than 255 bytes, or hold control characters";

// Built through Json so that a tab or backslash in the name is escaped; the job then parses, and
// the name check is what refuses it.
std::string job_with_file(const std::string& name) {
  return dump_compact(Json{{"code", "1"}, {"files", Json::array({Json{{"name", name}, {"data", ""}}})}});
}

// The page reports every job at once, so an answer other than ok comes from the checks and not
// from the page.
TEST_F(CalculationRunTest, AJobIsCheckedBeforeItWaitsInLine) {
  pages_do([this](const std::string& label, const Json& job) { report(label, report_of(job)); });
  struct Case {
    std::string job;
    std::string answer;
  };
  // The length limit is tested on both sides, 255 and 256 bytes. U+0085 is a control character
  // outside ASCII, while the accented name shows that other non-ASCII text passes. An entry
  // without a name, or one that is no object, gets the bad-name answer as well. In the last case
  // files is an object instead of an array, and its name member is not checked.
  const Case cases[] = {
      {R"([1,2])", "a job needs code"},
      {R"({"code":3})", "a job needs code"},
      {R"({"files":[]})", "a job needs code"},
      {job_with_file(".x"), kBadName},
      {job_with_file("a/b"), kBadName},
      {job_with_file("a\\b"), kBadName},
      {job_with_file(std::string(256, 'n')), kBadName},
      {job_with_file("a\u0085b"), kBadName},
      {job_with_file("tab\there"), kBadName},
      {job_with_file(""), kBadName},
      {R"({"code":"1","files":[{"data":""}]})", kBadName},
      {R"({"code":"1","files":["a.csv"]})", kBadName},
      {job_with_file(std::string(255, 'n')), "ok"},
      {job_with_file("\u00e9t\u00e9.csv"), "ok"},
      {R"({"code":"1","files":{"name":".hidden"}})", "ok"},
  };
  for (const auto& c : cases) {
    const Answer a = run(c.job);
    // A good answer is reduced to ok because its report carries a token that differs from run to
    // run.
    EXPECT_EQ(a.ok ? "ok" : text_of(a), c.answer) << c.job.substr(0, 60);
  }
  // The warm-up after the last run prepares its window first.
  ASSERT_TRUE(eventually([&] { return state().window_label.get().has_value(); }));
  // Counted after the warm-up has settled; a window it opened during the refused call would
  // otherwise look like one opened for that call.
  const std::size_t windows_before = windows->opened().size();
  const Answer not_json = run("{code: 1}");
  EXPECT_FALSE(not_json.ok);
  EXPECT_TRUE(text_of(not_json).starts_with("not a job: ")) << text_of(not_json);
  EXPECT_EQ(windows->opened().size(), windows_before) << "no window for a refused job";

  // The same unparsable job now gets the runtime's message, which shows that the marker is looked
  // at before the job is parsed.
  std::filesystem::remove(python::python_runtime_dir(*core) / "installed.json");
  const Answer not_installed = run("{code: 1}");
  EXPECT_EQ(text_of(not_installed), "the Python runtime is not downloaded yet") << "before anything else";
}

// A token the job brings is replaced where it stands, here as the third member, and a job without
// one gets it after its last member. The other members keep their order and values in both
// directions.
TEST_F(CalculationRunTest, TheJobReachesThePageWithAFreshTokenAndItsMembersInOrder) {
  std::string evaluated_token;
  pages_do([&](const std::string& label, const Json& job) {
    evaluated_token = job["token"].get<std::string>();
    // Spacing and member order of the page's own text.
    report(label, R"({"token":")" + evaluated_token + R"(",  "result" : "4","stdout":"1\n","stderr":"","ms":3})");
  });
  const Answer a = run(R"({"z":1,"code":"x = 1\u2028y","token":"mine","a":[1,2.5],"files":{"k":"v"}})");
  ASSERT_TRUE(a.ok) << a.value;
  ASSERT_EQ(evaluated_token.size(), 36u);
  EXPECT_NE(evaluated_token, "mine");
  EXPECT_EQ(a.value, R"({"token":")" + evaluated_token + R"(",  "result" : "4","stdout":"1\n","stderr":"","ms":3})")
      << "the report comes back byte for byte";
  const auto scripts = windows->evaluated();
  ASSERT_FALSE(scripts.empty());
  EXPECT_EQ(scripts.back().second, "window.__zeltRun({\"z\":1,\"code\":\"x = 1\\u2028y\",\"token\":\"" + evaluated_token +
                                       "\",\"a\":[1,2.5],\"files\":{\"k\":\"v\"}})");
  // Here the literal is the character itself, unlike the escaped form with two backslashes above.
  EXPECT_EQ(scripts.back().second.find("\u2028"), std::string::npos);

  const Answer appended = run(R"({"code":"1"})");
  ASSERT_TRUE(appended.ok);
  EXPECT_TRUE(windows->evaluated().back().second.starts_with(R"(window.__zeltRun({"code":"1","token":")"));
}

// Limits are held between 1,000 and 120,000 ms: 0 and 999 rise to 1,000, 500,000 falls to 120,000,
// and values between stay as they are.
TEST_F(CalculationRunTest, TheLimitCountsFromTheHandOverAndALateReportIsIgnored) {
  struct Case {
    std::uint64_t timeout_ms;
    long long limit_ms;
  };
  const Case cases[] = {{0, 1'000}, {999, 1'000}, {1'000, 1'000}, {30'000, 30'000}, {120'000, 120'000}, {500'000, 120'000}};
  for (const auto& c : cases) EXPECT_EQ(python::calculation_limit(c.timeout_ms).count(), c.limit_ms) << c.timeout_ms;

  // A timeout of 0 becomes a limit of 1,000 ms, so a report after 1,500 ms comes about half a
  // second too late.
  pages_do([this](const std::string& label, const Json& job) {
    windows->later(1'500ms, [this, label, job] { report(label, report_of(job)); });
  });
  const Answer silent = run(R"({"code":"1"})", 0);
  ASSERT_TRUE(silent.ok) << silent.value;
  // Running out of time is an ok answer with its own value, not a failed call.
  EXPECT_EQ(silent.value, R"({"timed_out":true})");
  std::this_thread::sleep_for(1'000ms);  // the late report comes and finds nobody
  // The late report neither failed anything nor left a token behind, so the run below starts from
  // a clean state.
  EXPECT_FALSE(state().current_token.get());
  pages_do([this](const std::string& label, const Json& job) { report(label, report_of(job)); });
  EXPECT_TRUE(run(R"({"code":"1"})").ok);
}

TEST_F(CalculationRunTest, CallsRunOneAtATimeInCallOrderEachOnANewWindow) {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> seen;  // code, label
  std::string first_label;
  Json first_job;
  // Counts jobs that were handed over and have not reported yet; two runs overlapping would lift
  // the maximum to 2.
  int running = 0, most = 0;
  pages_do([&](const std::string& label, const Json& job) {
    std::lock_guard lock(mutex);
    seen.emplace_back(job["code"].get<std::string>(), label);
    most = std::max(most, ++running);
    if (job["code"] == "0") {
      first_label = label;  // answers once every other call waits in line
      first_job = job;
      return;
    }
    windows->later(50ms, [&, label, job] {
      {
        // Counted down before the report, because the report lets the next run start. The other
        // way round, the next job could arrive first and push the maximum to 2 without any real
        // overlap.
        std::lock_guard lock(mutex);
        --running;
      }
      report(label, report_of(job));
    });
  });
  std::vector<std::future<Answer>> answers;
  for (int i = 0; i < 5; ++i) {
    // Each call runs on its own thread, so the next one starts only when this one is seen in the
    // page or in line. Without that wait the threads could join the line in any order and the
    // check of the order would mean nothing.
    answers.push_back(start(dump_compact(Json{{"code", std::to_string(i)}})));
    if (i == 0) ASSERT_TRUE(a_run_is_in_the_page());
    else ASSERT_TRUE(in_line(static_cast<std::size_t>(i)));
  }
  {
    // The page function wrote the label and the job under this mutex on another thread. The held
    // run is counted down before its report, like the others.
    std::lock_guard lock(mutex);
    --running;
    report(first_label, report_of(first_job));
  }
  for (auto& a : answers) EXPECT_TRUE(a.get().ok);
  ASSERT_EQ(seen.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(seen[i].first, std::to_string(i));
    EXPECT_EQ(seen[i].second, "python-run-" + std::to_string(i + 1)) << "a fresh interpreter for every run";
  }
  EXPECT_EQ(most, 1);
}

// Cancel answers true when it found something of that owner to stop, and false for an owner with
// nothing running or waiting.
TEST_F(CalculationRunTest, StopEndsTheOwnersRunInThePage) {
  EXPECT_EQ(cancel("chat-1").value, false) << "nothing of that owner";
  pages_do(nullptr);  // the page never reports
  auto stopped = start(R"({"code":"while True: pass"})", 60'000, "chat-1");
  // Without this wait Stop could come before the run is in the page and would take the path of a
  // waiting run, which the next test covers.
  ASSERT_TRUE(a_run_is_in_the_page());
  EXPECT_EQ(cancel("chat-2").value, false) << "another owner's run is not touched";
  EXPECT_EQ(cancel("chat-1").value, true);
  const Answer a = stopped.get();
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(text_of(a), kStopped);

  pages_do([this](const std::string& label, const Json& job) { report(label, report_of(job)); });
  // Runs under the stopped owner's own name, since a mark left over from the first Stop would end
  // exactly this run.
  EXPECT_TRUE(run(R"({"code":"1"})", 20'000, "chat-1").ok) << "no mark is left behind";
  EXPECT_NE(windows->evaluated().back().first, "python-run-1") << "the next run gets a fresh window";
  EXPECT_EQ(cancel("chat-1").value, false);
}

// One run of chat-a holds the page while two of chat-b wait. A single Stop marks the owner chat-b
// once; b1 reaches the window first, uses up the mark and ends, and b2 then runs as usual.
TEST_F(CalculationRunTest, StopMarksTheOwnersRunsInLineAndTheFirstToReachTheWindowEnds) {
  std::mutex mutex;
  std::string first_label, first_token;
  pages_do([&](const std::string& label, const Json& job) {
    if (job["code"] == "first") {
      std::lock_guard lock(mutex);
      first_label = label;
      first_token = job["token"].get<std::string>();
      return;  // answers when the test says so
    }
    report(label, report_of(job));
  });
  auto other = start(R"({"code":"first"})", 60'000, "chat-a");
  ASSERT_TRUE(a_run_is_in_the_page());
  // b1 must be seen in line before b2 starts, as the test depends on which of them comes first.
  auto b1 = start(R"({"code":"b1"})", 60'000, "chat-b");
  ASSERT_TRUE(in_line(1));
  auto b2 = start(R"({"code":"b2"})", 60'000, "chat-b");
  ASSERT_TRUE(in_line(2));
  EXPECT_EQ(cancel("chat-b").value, true);
  {
    std::lock_guard lock(mutex);
    // Written by hand because the page function kept the label and token, not the whole job.
    report(first_label, R"({"token":")" + first_token + R"(","stdout":"","stderr":"","ms":1})");
  }
  EXPECT_TRUE(other.get().ok);
  const Answer first_b = b1.get();
  EXPECT_EQ(text_of(first_b), kStopped);
  const Answer second_b = b2.get();
  EXPECT_TRUE(second_b.ok) << second_b.value;

  std::vector<std::string> codes_and_labels;
  // Probes are skipped. 17 is the length of the call's prefix, and 18 takes off the closing
  // parenthesis too.
  for (const auto& [label, script] : windows->evaluated())
    if (script.starts_with("window.__zeltRun(")) codes_and_labels.push_back(Json::parse(script.substr(17, script.size() - 18))["code"].get<std::string>() + "@" + label);
  EXPECT_EQ(codes_and_labels, (std::vector<std::string>{"first@python-run-1", "b2@python-run-2"}))
      << "the stopped run never reached the page, and the window it was given stayed for the next";
}

// The hook halts the run after it has looked for a Stop mark and before its token is published. A
// Stop arriving there could miss both: the mark was already checked, and there is no token yet to
// stop.
TEST_F(CalculationRunTest, StopBetweenTheMarksCheckAndThePublishingStillStopsTheRun) {
  std::promise<void> arrived, go_on;
  // Shared because the hook is copied into a std::function, which needs copyable captures, and a
  // plain std::future can't be copied.
  auto go_on_signal = go_on.get_future().share();
  state().before_publish = [&arrived, go_on_signal] {
    // A promise can be set only once, so one run at most may pass this hook.
    arrived.set_value();
    go_on_signal.wait();
  };
  pages_do(nullptr);
  auto run_answer = start(R"({"code":"while True: pass"})", 60'000, "chat-9");
  arrived.get_future().wait();
  // Stop gets its own thread so that this one can release the run even if Stop has to wait for it.
  auto stop = std::async(std::launch::async, [this] { return cancel("chat-9"); });
  std::this_thread::sleep_for(100ms);  // Stop comes while the run is between the two steps
  go_on.set_value();
  EXPECT_EQ(stop.get().value, true);
  const Answer a = run_answer.get();
  EXPECT_EQ(text_of(a), kStopped) << "not a run that goes on after Stop said it stopped";
  // The hook refers to a promise on this stack frame, so it is taken out before the frame goes.
  state().before_publish = nullptr;
}

// Two failures in turn, a report that is too large and a runtime that fails to start; after each
// the next call must get the window and not hang in line.
TEST_F(CalculationRunTest, FailuresLetTheNextCallRun) {
  pages_do([this](const std::string& label, const Json& job) {
    report(label, report_of(job, R"("stdout":")" + std::string(1'500'001, 'x') + "\""));
  });
  const Answer too_big = run(R"({"code":"1"})");
  EXPECT_EQ(text_of(too_big), "the calculation returned more than a report can carry");

  // The warm-up prepares the next window; it goes, and the next start fails.
  ASSERT_TRUE(eventually([&] { return state().window_label.get().has_value(); }));
  // Set only once the prepared window exists, since that one opened with the ready answer.
  // Destroying it below makes the next run open a new window, which then reports the fatal error.
  windows->on_open([](ScriptedWindows& w, const std::string& label) {
    w.navigate(label, runtime_report_address(R"({"fatal":"no wasm here"})"));
  });
  for (const auto& label : windows->labels()) windows->destroy(label);
  const Answer fatal = run(R"({"code":"1"})", 20'000, "chat-f");
  EXPECT_EQ(text_of(fatal), "the Python runtime did not start: no wasm here");
  EXPECT_EQ(cancel("chat-f").value, false) << "the owner was released";

  // Windows opened from here on start normally again, so the last run can show that the line moves
  // on.
  windows->on_open([](ScriptedWindows& w, const std::string& label) {
    w.navigate(label, runtime_report_address(R"({"ready":true})"));
  });
  pages_do([this](const std::string& label, const Json& job) { report(label, report_of(job)); });
  EXPECT_TRUE(run(R"({"code":"1"})").ok) << "the lock was released";
}

}  // namespace
}  // namespace zelt::testing
