// The web processes' environment: on a machine without a GPU render node the
// web process paints without WebKit's GPU painting threads (each would hold a
// GL context of its own, drawn on the processor), and a variable a person has
// set keeps their value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "shell/support/shell_fixture.h"
#include "shell/support/web_process.h"
#include "shell/web_process_environment.h"
#include "support/test_core.h"

namespace zelt::testing {
namespace {

constexpr const char* kGpuThreads = "WEBKIT_SKIA_GPU_PAINTING_THREADS";

TEST(WebProcessEnvironmentTest, ARenderNodeIsFoundAmongTheDriFolderEntries) {
  struct Case {
    std::vector<std::string> entries;
    bool render_node;
  };
  const Case cases[] = {{{}, false}, {{"card0", "by-path"}, false}, {{"card0", "renderD128"}, true}};
  for (const auto& c : cases) {
    TempDir dri;
    for (const auto& name : c.entries) std::ofstream(dri.path() / name).put('\n');
    EXPECT_EQ(shell::has_render_node(dri.path()), c.render_node) << ::testing::PrintToString(c.entries);
  }
  EXPECT_FALSE(shell::has_render_node("/nonexistent/dri"));
}

TEST(WebProcessEnvironmentTest, OnlyAMachineWithoutARenderNodeTurnsTheGpuPaintingThreadsOff) {
  const auto without = shell::web_process_settings(false);
  ASSERT_EQ(without.size(), 1u);
  EXPECT_EQ(without[0].name, kGpuThreads);
  EXPECT_EQ(without[0].value, "0");
  EXPECT_TRUE(shell::web_process_settings(true).empty());
}

TEST(WebProcessEnvironmentTest, AVariableAlreadySetKeepsItsValue) {
  const char* before = std::getenv(kGpuThreads);
  const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
  ::setenv(kGpuThreads, "1", 1);
  shell::prepare_web_process_environment();
  EXPECT_STREQ(std::getenv(kGpuThreads), "1");
  if (kept) ::setenv(kGpuThreads, kept->c_str(), 1);
  else ::unsetenv(kGpuThreads);
}

TEST(WebProcessEnvironmentTest, TheWindowsWebProcessPaintsWithoutGpuThreadsWhereGlIsDrawnOnTheProcessor) {
  if (shell::has_render_node()) GTEST_SKIP() << "this machine draws GL on a GPU";
  ShellFixture fx;
  WebKitWebView* view = fx.open_main();
  ASSERT_TRUE(wait_for_script(view, "return !!document.querySelector('.section-bar');"));
  const int pid = web_process_pid();
  ASSERT_NE(pid, 0);
  // The web process was started with the setting, and paints on the compositor's thread.
  std::ifstream environ("/proc/" + std::to_string(pid) + "/environ");
  std::string variables((std::istreambuf_iterator<char>(environ)), std::istreambuf_iterator<char>());
  EXPECT_NE(variables.find(std::string(1, '\0') + kGpuThreads + "=0" + std::string(1, '\0')), std::string::npos);
  const auto names = thread_names(pid);
  EXPECT_EQ(std::count(names.begin(), names.end(), "SkiaGPUWorker"), 0) << ::testing::PrintToString(names);
}

}  // namespace
}  // namespace zelt::testing
