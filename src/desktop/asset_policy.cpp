/*
 * Picks the policy by window label: none for a render-check window, the sandbox otherwise.
 */
#include "desktop/asset_policy.h"

#include "desktop/window_labels.h"

namespace zelt::desktop {

std::optional<std::string_view> asset_file_policy(std::string_view window_label) {
  if (is_render_check_label(window_label)) return std::nullopt;
  return kAssetSandboxPolicy;
}

}  // namespace zelt::desktop
