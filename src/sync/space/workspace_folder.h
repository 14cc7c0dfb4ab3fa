#pragma once
// A space's workspace folder on this computer: <data directory>/workspace/<space id>.
#include <filesystem>
#include <optional>
#include <string_view>

namespace zelt::sync {

// None when the id cannot name one folder there (empty, "." or "..", or holding
// a path separator or a NUL byte): the id comes from the page.
std::optional<std::filesystem::path> workspace_folder(const std::filesystem::path& data_dir,
                                                      std::string_view space_id);

}  // namespace zelt::sync
