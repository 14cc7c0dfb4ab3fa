/*
 * Exercises the Python runtime commands of zeltctl against a local HTTP server, and the options
 * that point zeltctl at such a server. An install answers at once and goes on in the background,
 * so the tests start it, poll the status until it is idle and then check the outcome. What a
 * finished install leaves in the data directory is read back by a second process. The option test
 * calls parse_options directly and starts no process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/files.h"
#include "support/python_runtime_fixtures.h"
#include "support/test_core.h"
#include "tools/zeltctl_lines.h"
#include "tools/zeltctl_process.h"
#include "zeltctl/options.h"

namespace zelt {
namespace {

using testing_ctl::ok_value;
using testing_ctl::ZeltctlProcess;

// Asks for the status about once in a millisecond until no install runs.
Json status_when_idle(ZeltctlProcess& p) {
  // 120,000 rounds with a sleep of at least 1 ms each give an install two minutes or more before
  // the test fails.
  for (int i = 0; i < 120'000; ++i) {
    Json status = ok_value(p.ask("python_runtime_status"));
    // ok_value answers null when the line was not "ok"; returning here avoids reading a boolean
    // out of that null.
    if (status.is_null() || !status["installing"].get<bool>()) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ADD_FAILURE() << "the install did not end";
  return nullptr;
}

TEST(ZeltctlPythonRuntimeTest, ANewDataDirectoryHasNoRuntime) {
  testing::TempDir dir;
  auto answers = testing_ctl::run_lines(dir / "data", {"python_runtime_status"});
  ASSERT_EQ(answers.size(), 1u);
  // The whole line is compared, so the order of the fields counts as well as their values. The
  // total is known before anything is downloaded.
  EXPECT_EQ(answers[0],
            R"(ok {"installed":false,"installing":false,"done_bytes":0,"total_bytes":49621163,"error":null,"version":"314.0.7"})");
}

TEST(ZeltctlPythonRuntimeTest, TheNpmCoreFilesAreVerifiedAndTheInstallStopsAtTheFirstWheel) {
  testing::TempDir dir;
  testing::TestHttpServer server;
  testing::publish(server, testing::npm_core_runtime());
  // Without --runtime-lock-sha256 the built-in pin for the lock file applies, so the published
  // files have to be the real ones.
  ZeltctlProcess p({"--data-dir", (dir / "data").string(), "--runtime-base", server.url(testing::kRuntimePath)});
  Json started = ok_value(p.ask("python_runtime_install"));
  EXPECT_TRUE(started["installing"].get<bool>());
  Json end = status_when_idle(p);
  // Only the start of the message is compared: it must name the wheel, while the cause after the
  // colon is left open.
  EXPECT_EQ(end["error"].get<std::string>().rfind(
                "could not download contourpy-1.3.3-cp314-cp314-pyemscripten_2026_0_wasm32.whl: ", 0),
            0u)
      << end;
  // The failure does not set the progress back to zero.
  EXPECT_EQ(end["done_bytes"], 13'531'207u);
  EXPECT_EQ(p.finish(), 0);
}

TEST(ZeltctlPythonRuntimeTest, WithATestLockAndSmallWheelsTheInstallCompletesAndStays) {
  testing::TempDir dir;
  const auto data = dir / "data";
  auto packages = testing::small_root_packages();
  // The real core files (the built-in pins) with a lock file of the test's own.
  testing::PublishedRuntime runtime = testing::npm_core_runtime();
  // core[0] is the lock file. It is replaced before the server publishes it and before its hash
  // goes into the options below, so the served bytes and the pin agree.
  runtime.core[0].bytes = dump_compact(testing::test_lock(packages));
  for (const auto& pkg : packages) runtime.packages.push_back(pkg.file);
  testing::TestHttpServer server;
  testing::publish(server, runtime);
  const std::vector<std::string> options = {"--data-dir", data.string(), "--runtime-base",
                                            server.url(testing::kRuntimePath), "--runtime-lock-sha256",
                                            testing::sha256_hex(runtime.core[0].bytes)};
  {
    ZeltctlProcess p(options);
    ok_value(p.ask("python_runtime_install"));
    Json end = status_when_idle(p);
    EXPECT_TRUE(end["installed"].get<bool>()) << end;
    EXPECT_TRUE(end["error"].is_null()) << end;
    // finish() closes the input and waits for the process to exit, so the marker is read only
    // after the first process has ended.
    EXPECT_EQ(p.finish(), 0);
  }
  const Json marker = Json::parse(read_file_or_throw(data / "pyodide/314.0.7/installed.json"));
  // The order is checked along with the count: the lock file stands at index 0 and a wheel at
  // index 5.
  ASSERT_EQ(marker["files"].size(), 11u);
  EXPECT_EQ(marker["files"][0], "pyodide-lock.json");
  EXPECT_EQ(marker["files"][5], "matplotlib-1.0.10-py3-none-any.whl");
  EXPECT_EQ(marker["version"], "314.0.7");

  // A later process finds it installed, and its install only reports.
  const int requests = static_cast<int>(server.requests().size());
  ZeltctlProcess later(options);
  Json status = ok_value(later.ask("python_runtime_status"));
  EXPECT_TRUE(status["installed"].get<bool>());
  Json again = ok_value(later.ask("python_runtime_install"));
  EXPECT_TRUE(again["installed"].get<bool>());
  EXPECT_FALSE(again["installing"].get<bool>());
  EXPECT_EQ(later.finish(), 0);
  // Counted after finish(), when the later process has ended: an unchanged number means that
  // neither its status nor its install fetched anything.
  EXPECT_EQ(static_cast<int>(server.requests().size()), requests);
}

TEST(ZeltctlPythonRuntimeTest, TheRuntimeOptionsSetTheDownloadBaseAndTheLockPin) {
  // Has to outlive args, which holds only a pointer to its characters.
  const std::string pin(64, 'c');
  std::vector<const char*> args = {"zeltctl", "--runtime-base", "http://127.0.0.1:8123/pyodide/v314.0.7/full/",
                                   "--runtime-lock-sha256", pin.c_str(), "call", "x"};
  ctl::Options o = ctl::parse_options(static_cast<int>(args.size()), args.data());
  EXPECT_FALSE(o.error);
  EXPECT_EQ(o.config.python.download_base, "http://127.0.0.1:8123/pyodide/v314.0.7/full/");
  EXPECT_EQ(o.config.python.core_sha256[0], pin);
  // The option replaces the pin at index 0 only; the next one keeps its built-in value.
  EXPECT_EQ(o.config.python.core_sha256[1], built_in_python_runtime_config().core_sha256[1]);
  // Two options with their values fill indexes 1 to 4, so "call" is at 5.
  EXPECT_EQ(o.rest, 5);

  const struct {
    const char* name;
    std::string value;
  } refused[] = {
      {"--runtime-base", "http://downloads.example.com/pyodide/v314.0.7/full/"},
      {"--runtime-base", "not an address"},
      {"--runtime-lock-sha256", std::string(63, 'c')},
      {"--runtime-lock-sha256", std::string(64, 'C')},
  };
  for (const auto& r : refused) {
    std::vector<const char*> bad = {"zeltctl", r.name, r.value.c_str()};
    EXPECT_TRUE(ctl::parse_options(static_cast<int>(bad.size()), bad.data()).error) << r.name << " " << r.value;
  }
}

}  // namespace
}  // namespace zelt
