/*
 * Looks for a render node and, when it finds none, sets WebKit's painting variable in the
 * environment that later child processes inherit.
 */
#include "shell/web_process_environment.h"

#include <cstdlib>
#include <system_error>

namespace zelt::shell {

bool has_render_node(const std::filesystem::path& dri) {
  std::error_code error;
  // A folder that cannot be opened gives an empty range instead of throwing, so it counts as
  // having no render node.
  for (const auto& entry : std::filesystem::directory_iterator(dri, error))
    if (entry.path().filename().string().starts_with("renderD")) return true;
  return false;
}

std::vector<EnvironmentSetting> web_process_settings(bool render_node) {
  if (render_node) return {};
  return {{"WEBKIT_SKIA_GPU_PAINTING_THREADS", "0"}};
}

void prepare_web_process_environment() {
  for (const auto& setting : web_process_settings(has_render_node()))
    ::setenv(setting.name.c_str(), setting.value.c_str(), 0);
}

}  // namespace zelt::shell
