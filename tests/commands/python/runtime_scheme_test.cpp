// The `pyodide` scheme's serving, without a web view: the host page, the
// files the marker lists, the refusals, and four requests at a time in order.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "commands/python/host_page.h"
#include "commands/python/runtime_scheme.h"
#include "core/files.h"
#include "core/report_hosts.h"
#include "support/test_core.h"

namespace zelt::testing {
namespace {

using python::RuntimeResponse;

using Headers = std::vector<std::pair<std::string, std::string>>;

// Sets up a runtime folder in which each reason for refusal has its own file: on disk but not in
// the marker, in the marker but gone from disk, or listed under a name that is refused anyway.
struct SchemeFixture : ::testing::Test {
  TestCore t;
  // Initialised from the core's data folder, so it must stay declared after the core.
  std::filesystem::path runtime = t.data_dir / "pyodide" / "314.0.7";

  SchemeFixture() {
    create_dirs(runtime);
    write_file_atomic(runtime / "pyodide-lock.json", R"({"info":{}})");
    // The length is given because the bytes start with a zero; without it the string would end
    // there and the file would be empty.
    write_file_atomic(runtime / "pyodide.asm.wasm", std::string("\0asm\1\0\0\0", 8));
    write_file_atomic(runtime / "pyodide.mjs", "export {}");
    write_file_atomic(runtime / "pkg-1.0-py3-none-any.whl", "PK");
    write_file_atomic(runtime / "unlisted.whl", "PK");
    write_file_atomic(runtime / "x.part", "half");
    write_file_atomic(runtime / "gone.whl", "PK");
    // The marker lists itself, a part file and a name with a space, so their 404 answers cannot
    // come from being unlisted.
    write_marker(R"({"version":"314.0.7","files":["pyodide-lock.json","pyodide.asm.wasm","pyodide.mjs",)"
                 R"("pkg-1.0-py3-none-any.whl","gone.whl","installed.json","x.part","a b"]})");
    // Removed after the marker named it, which leaves a listed file that cannot be read.
    std::filesystem::remove(runtime / "gone.whl");
  }
  void write_marker(const std::string& text) { write_file_atomic(runtime / "installed.json", text); }
  RuntimeResponse serve(const std::string& name) { return python::serve_pyodide_request(*t, name); }
};

TEST_F(SchemeFixture, TheHostPageComesWithItsPolicyAndNoCaching) {
  RuntimeResponse page = serve("host.html");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.headers, (Headers{{"Content-Type", "text/html; charset=utf-8"},
                                   {"Content-Security-Policy", std::string(python::HOST_PAGE_POLICY)},
                                   {"Cache-Control", "no-store"}}));
  EXPECT_EQ(python::HOST_PAGE_POLICY.size(), 301u);
  EXPECT_NE(python::HOST_PAGE_POLICY.find("http://pyodide.localhost"), std::string_view::npos);
  // The template states the policy once; the page carries it in its place.
  const std::string_view tmpl = python::host_page_template();
  const auto at = tmpl.find("__POLICY__");
  ASSERT_NE(at, std::string_view::npos);
  EXPECT_EQ(tmpl.find("__POLICY__", at + 1), std::string_view::npos);
  std::string expected(tmpl);
  // Ten is the length of the placeholder "__POLICY__".
  expected.replace(at, 10, python::HOST_PAGE_POLICY);
  EXPECT_EQ(page.body, expected);
  EXPECT_NE(page.body.find("<title>Zelt calculations</title>"), std::string::npos);
  EXPECT_NE(page.body.find("https://" + std::string(kPythonReportHost) + "/report?r="), std::string::npos);
  EXPECT_NE(page.body.find("<meta http-equiv=\"Content-Security-Policy\" content=\"" +
                           std::string(python::HOST_PAGE_POLICY) + "\">"),
            std::string::npos);
}

TEST_F(SchemeFixture, ListedFilesAnswerWithTheirTypeAndBytes) {
  struct Case {
    std::string name;
    std::string type;
  };
  for (const auto& c : {Case{"pyodide-lock.json", "application/json"}, Case{"pyodide.asm.wasm", "application/wasm"},
                        Case{"pyodide.mjs", "text/javascript"}, Case{"pkg-1.0-py3-none-any.whl", "application/octet-stream"}}) {
    RuntimeResponse file = serve(c.name);
    EXPECT_EQ(file.status, 200) << c.name;
    EXPECT_EQ(file.headers, (Headers{{"Content-Type", c.type}})) << c.name;
    EXPECT_EQ(file.body, *read_file(runtime / c.name)) << c.name;
  }
  EXPECT_EQ(python::runtime_content_type("a.js"), "text/javascript");
  // The extension is compared with its case, so ".JSON" falls back to the general type.
  EXPECT_EQ(python::runtime_content_type("a.JSON"), "application/octet-stream");
}

TEST_F(SchemeFixture, RefusalsAreTheStatusAlone) {
  const std::string refused[] = {"installed.json", "x.part", "a b", ".hidden", "../pyodide.mjs", "",
                                 "unlisted.whl", "gone.whl"};
  for (const auto& name : refused) {
    RuntimeResponse answer = serve(name);
    EXPECT_EQ(answer.status, 404) << name;
    EXPECT_TRUE(answer.headers.empty()) << name;
    EXPECT_TRUE(answer.body.empty()) << name;
  }
  // The marker is read afresh on every request.
  for (const std::string marker : {"not json", R"(["pyodide.mjs"])", R"({"files":"pyodide.mjs"})"}) {
    // Broken JSON, a marker that is an array and a "files" that is a string each refuse a file
    // that is still on disk.
    write_marker(marker);
    EXPECT_EQ(serve("pyodide.mjs").status, 404) << marker;
  }
  write_marker(R"({"files":["pyodide.mjs"]})");
  EXPECT_EQ(serve("pyodide.mjs").status, 200);
  ::chmod(path_text(runtime / "installed.json").c_str(), 0);
  // A process with enough rights, such as root, can read the marker even with mode 0, so the
  // refusal is expected just when reading really fails.
  if (!read_file(runtime / "installed.json")) EXPECT_EQ(serve("pyodide.mjs").status, 404);
  ::chmod(path_text(runtime / "installed.json").c_str(), 0644);
  // The marker in place now lists pyodide.mjs alone: the host page does not depend on it.
  EXPECT_EQ(serve("host.html").status, 200);
}

TEST_F(SchemeFixture, FailedServingAnswers500) {
  // The third argument takes the place of the normal serving function. What it throws is turned
  // into a bare 500 and does not reach the caller.
  RuntimeResponse answer = python::answer_pyodide_request(
      *t, "pyodide.mjs", [](Core&, std::string_view) -> RuntimeResponse { throw std::runtime_error("disk gone"); });
  EXPECT_EQ(answer.status, 500);
  EXPECT_TRUE(answer.body.empty());
  EXPECT_EQ(python::answer_pyodide_request(*t, "pyodide.mjs").status, 200);
}

// Holds requests inside a slow serving function and lets them go one by one, so the number served
// together and the order of entry follow from the steps and not from timing.
TEST_F(SchemeFixture, SixSlowRequestsAreServedFourAtATimeInTheOrderAsked) {
  std::mutex mutex;
  std::condition_variable changed;
  int inside = 0;
  int most = 0;
  std::size_t allowed = 0;  // how many of the served requests may finish
  std::vector<std::string> order;
  auto slow = [&](Core& core, std::string_view name) {
    std::unique_lock lock(mutex);
    // The request's place in the order of entry, taken before its name is added: the first gets 0.
    const std::size_t place = order.size();
    order.emplace_back(name);
    most = std::max(most, ++inside);
    changed.notify_all();
    // With allowed at 1 just place 0 may go on; the others keep their slots until the count is
    // raised.
    changed.wait(lock, [&] { return place < allowed; });
    --inside;
    // Given up before the real serving, so that other requests can enter while this one reads its
    // file.
    lock.unlock();
    return python::serve_pyodide_request(core, name);
  };
  auto& slots = t->state<python::PyodideRequestSlots>().slots;
  const std::vector<std::string> names = {"host.html", "pyodide.mjs", "pyodide-lock.json",
                                          "pyodide.asm.wasm", "pkg-1.0-py3-none-any.whl", "installed.json"};
  std::vector<std::future<RuntimeResponse>> answers;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The name is copied into the lambda, and a thread of its own is forced because the call
    // blocks until a slot is free and the test lets it finish.
    answers.push_back(std::async(std::launch::async, [&, name = names[i]] {
      return python::answer_pyodide_request(*t, name, slow);
    }));
    // Each request is in (served, or in line) before the next is asked.
    if (i < 4) {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return order.size() == i + 1; });
    } else {
      while (slots.waiting() < i - 3) std::this_thread::yield();
    }
  }
  // One request finishes at a time; each freed slot goes to the next in line.
  for (std::size_t done = 1; done <= names.size(); ++done) {
    std::unique_lock lock(mutex);
    // Before request 1 is let go, 4 have entered; before request 2, 5 have; from request 3 on, all
    // 6.
    EXPECT_EQ(order.size(), std::min(names.size(), done + 3));
    allowed = done;
    changed.notify_all();
    // Letting one go brings in one more: 5 after the first, 6 after the second, then no further
    // growth.
    const std::size_t entered = std::min(names.size(), done + 4);
    changed.wait(lock, [&] { return order.size() == entered; });
  }
  std::vector<int> statuses;
  for (auto& a : answers) statuses.push_back(a.get().status);
  // The last request is for the marker itself, which waits in line like the rest and is then
  // refused.
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 200, 200, 404}));
  EXPECT_EQ(order, names);
  EXPECT_EQ(most, 4);
}

}  // namespace
}  // namespace zelt::testing
