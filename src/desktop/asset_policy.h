#pragma once
// The content-security policy the asset scheme puts on a data-folder file.
#include <optional>
#include <string_view>

namespace zelt::desktop {

inline constexpr std::string_view kAssetSandboxPolicy = "sandbox allow-scripts";

// Files of the data folder may come from teammates, so in the window and its
// previews their scripts run with an opaque origin, never as the asset origin
// that can read the others. A render-check window is the exception: its host
// page is our own and must read the check page it frames, and that frame is
// sandboxed by the host page itself (an opaque origin there too, but one
// whose inline scripts report their errors with text and line).
std::optional<std::string_view> asset_file_policy(std::string_view window_label);

}  // namespace zelt::desktop
