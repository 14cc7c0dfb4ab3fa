#pragma once
// What the web processes are started with, beyond the program's own
// environment: WebKit reads these variables in each process it launches, so
// they are set once, before any thread starts and before the first web view.
#include <filesystem>
#include <string>
#include <vector>

namespace zelt::shell {

struct EnvironmentSetting {
  std::string name;
  std::string value;
};

// Whether the machine has a GPU that GL can draw with (a DRM render node);
// without one, GL is drawn on the processor (Mesa's llvmpipe).
bool has_render_node(const std::filesystem::path& dri = "/dev/dri");

// The settings for a machine with or without a render node. Without one,
// WebKit's two GPU painting threads each hold a GL context of their own on
// the processor, with its caches (about 55 MB of the idle web process, and
// more after a long document's pictures), and paint no faster than the
// compositor's own thread.
std::vector<EnvironmentSetting> web_process_settings(bool render_node);

// Sets this machine's settings in the process environment, each unless the
// variable is set already (a person's own choice wins). Main thread, before
// any other thread runs.
void prepare_web_process_environment();

}  // namespace zelt::shell
