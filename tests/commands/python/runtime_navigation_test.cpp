// The calculations window's navigation filter as a table: what may be shown,
// and which waiter a report completes.
#include <gtest/gtest.h>

#include <optional>

#include "commands/python/host_page.h"
#include "commands/python/runtime_navigation.h"
#include "core/report_hosts.h"
#include "support/scripted_windows.h"

namespace zelt::testing {
namespace {

using python::judge_runtime_navigation;

const std::string kLabel = "python-run-7";
const std::string kReportHost = std::string(kPythonReportHost);

// Leaving out the token stands for a page with no run in it; label and page address stay the same
// for every case.
python::RuntimeNavigation judge(const std::string& address, std::optional<std::string> token = std::nullopt) {
  return judge_runtime_navigation(address, kLabel, python::kHostPageAddress, token);
}

// The page's own address may carry a query and a fragment, but another path or host under the same
// scheme is refused. An address that does not parse is refused too.
TEST(RuntimeNavigation, OnlyThePageItselfAboutAndBlobAddressesAreShown) {
  struct Case {
    std::string address;
    bool allowed;
  };
  const Case cases[] = {
      {"pyodide://localhost/host.html", true},
      {"pyodide://localhost/host.html?again=1#top", true},
      {"about:blank", true},
      {"blob:pyodide://localhost/5c1e", true},
      {"pyodide://localhost/other.html", false},
      {"pyodide://elsewhere/host.html", false},
      {"https://127.0.0.1/host.html", false},
      {"https://example.invalid/", false},
      {"data:text/html,<p>x</p>", false},
      {"not an address", false},
  };
  for (const auto& c : cases) {
    auto verdict = judge(c.address);
    EXPECT_EQ(verdict.allowed, c.allowed) << c.address;
    // A refused address outside the report host must not wake a waiter, and neither must an
    // allowed one.
    EXPECT_FALSE(verdict.completion) << c.address;
  }
}

// Reports travel as navigations to a host that is not meant to be opened: the filter reads the "r"
// parameter, then refuses the navigation. Ready, alive and fatal messages go to waiters keyed by
// the window's label, results to the waiter keyed by the run's token.
TEST(RuntimeNavigation, AReportIsRefusedAndCompletesItsWaiter) {
  struct Case {
    std::string address;
    std::optional<std::string> token;  // of the run in the page
    std::optional<std::string> key;    // the waiter completed; none: ignored
    // Stays at its default in the ignored cases, where there is no outcome to compare.
    bool failed = false;
    std::string text;
  };
  const std::string r = "/report?r=";
  const Case cases[] = {
      {"https://" + kReportHost + r + "%7B%22ready%22%3Atrue%7D", std::nullopt, "ready:" + kLabel, false,
       R"({"ready":true})"},
      // Any scheme, port or path on the report host counts.
      {"http://" + kReportHost + ":8443/elsewhere?r=%7B%22alive%22%3Atrue%7D", std::nullopt, "alive:" + kLabel, false,
       R"({"alive":true})"},
      {"https://" + kReportHost + r + "%7B%22fatal%22%3A%22no%20wasm%22%7D", std::nullopt, "ready:" + kLabel, true,
       "the Python runtime did not start: no wasm"},
      // The first "r" wins, and "+" reads as a space.
      {"https://" + kReportHost + "/report?x=1&r=%7B%22token%22%3A%22t1%22%2C%22stdout%22%3A%22a+b%22%7D&r=%7B%7D",
       "t1", "t1", false, R"({"token":"t1","stdout":"a b"})"},
      // Ready together with a token is a ready message only.
      {"https://" + kReportHost + r + "%7B%22token%22%3A%22t1%22%2C%22ready%22%3Atrue%7D", "t1", "ready:" + kLabel,
       false, R"({"token":"t1","ready":true})"},
      {"https://" + kReportHost + r + "not%20json", "t1", std::nullopt},
      {"https://" + kReportHost + r + "%5B1%5D", "t1", std::nullopt},
      {"https://" + kReportHost + r + "%7B%22ready%22%3Afalse%7D", "t1", std::nullopt},
      {"https://" + kReportHost + "/report?q=%7B%22ready%22%3Atrue%7D", "t1", std::nullopt},
      {"https://" + kReportHost + "/report", "t1", std::nullopt},
  };
  for (const auto& c : cases) {
    auto verdict = judge(c.address, c.token);
    // Refusal does not depend on the message: broken JSON, an array or a missing "r" still may not
    // load.
    EXPECT_FALSE(verdict.allowed) << c.address;
    // Must be an ASSERT, since the lines below dereference the completion and would read an empty
    // optional.
    ASSERT_EQ(verdict.completion.has_value(), c.key.has_value()) << c.address;
    if (!c.key) continue;
    EXPECT_EQ(verdict.completion->key, *c.key) << c.address;
    EXPECT_EQ(verdict.completion->outcome.failed, c.failed) << c.address;
    EXPECT_EQ(verdict.completion->outcome.text, c.text) << c.address;
  }
}

TEST(RuntimeNavigation, AReportOfAtMostOnePointFiveMillionBytesIsRead) {
  // {"token":"t1","result":"xxx…"} of exactly the limit, then one byte more.
  const std::string head = R"({"token":"t1","result":")";
  // The head is 24 bytes and the closing quote and brace are 2, so filling with the limit less 26
  // gives exactly the limit. The limit counts the message itself, not the longer address that
  // carries it.
  const std::string full = head + std::string(python::kMaxRuntimeReportBytes - head.size() - 2, 'x') + "\"}";
  ASSERT_EQ(full.size(), python::kMaxRuntimeReportBytes);
  auto read = judge(runtime_report_address(full), "t1");
  ASSERT_TRUE(read.completion);
  EXPECT_EQ(read.completion->key, "t1");
  EXPECT_FALSE(read.completion->outcome.failed);
  EXPECT_EQ(read.completion->outcome.text, full);

  // Subtracting 1 in place of 2 makes the message one byte longer than the limit.
  const std::string over = head + std::string(python::kMaxRuntimeReportBytes - head.size() - 1, 'x') + "\"}";
  auto failed = judge(runtime_report_address(over), "t1");
  ASSERT_TRUE(failed.completion);
  // An oversized result still completes the run's waiter, as a failure, so the run ends with a
  // sentence and does not sit until its time is up.
  EXPECT_EQ(failed.completion->key, "t1");
  EXPECT_TRUE(failed.completion->outcome.failed);
  EXPECT_EQ(failed.completion->outcome.text, "the calculation returned more than a report can carry");
  // With no run in the page, the oversized message goes unread.
  EXPECT_FALSE(judge(runtime_report_address(over)).completion);
}

TEST(RuntimeNavigation, TheFilterHandsTheReportToItsWaiter) {
  python::CalculationState state;
  // The waiter has to be added before the report arrives, because a report nobody waits for is
  // dropped and not kept for later.
  auto ready = state.waiters.add("ready:" + kLabel);
  // False means the navigation is not to be shown; it is the answer whether or not a waiter was
  // there.
  EXPECT_FALSE(python::on_runtime_navigation(state, kLabel, python::kHostPageAddress,
                                             runtime_report_address(R"({"ready":true})")));
  // A wait of zero seconds shows that the future was completed inside the call above, with no
  // other thread needed.
  ASSERT_EQ(ready.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(ready.get().text, R"({"ready":true})");
  // Nobody waits any more: a second message is dropped.
  EXPECT_FALSE(python::on_runtime_navigation(state, kLabel, python::kHostPageAddress,
                                             runtime_report_address(R"({"ready":true})")));
  EXPECT_FALSE(state.waiters.has("ready:" + kLabel));
}

}  // namespace
}  // namespace zelt::testing
